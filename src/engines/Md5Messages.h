#pragma once
#include "engines/DigestAlgorithm.h"

#include <span>

// MD5 of whole messages, up to kMd5LaneCount of them side by side in vector
// lanes (Md5BlocksWideLanes), padding included; only to be called where
// Md5HasWideLanes() holds.
void Md5MessagesInWideLanes(std::span<const WholeMessage> messages);
