#pragma once
#include <cstddef>
#include <string>

// The page cache's hold on a file, for tests of reads that bypass it.

// Writes the file's pages back and asks the kernel to drop them, so the next
// read comes from the device. False when the file could not be opened.
bool DropFromPageCache(const std::string& path);
// How many of the file's pages the cache holds now.
std::size_t PagesInCache(const std::string& path);
// Pages the file occupies.
std::size_t PagesOf(const std::string& path);
// Whether the folder's file system takes O_DIRECT reads.
bool TakesDirectReads(const std::string& folder);
