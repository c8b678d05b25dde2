#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Runs work in a child process of its own process group and takes the bytes
// it returns through a pipe. Past the deadline the whole group is killed
// (with whatever the work started, such as gpg) and nullopt is returned; so
// it is when the child dies without answering. Used for work that may hang
// in another program; the child runs only the work and ends with _exit.
struct ChildAnswer {
    enum class Status { Answered, TimedOut, Died };
    Status status = Status::Died;
    std::string bytes;
};

ChildAnswer RunInChild(const std::function<std::string()>& work, std::chrono::milliseconds timeout);
