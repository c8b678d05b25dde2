#pragma once
#include "engines/DigestAlgorithm.h"

#include <span>

// Digests of whole messages, up to sixteen of them side by side in the lanes
// of 512-bit registers, padding included: a folder of small files costs one
// block function's time for sixteen files. Each only to be called where its
// block function runs (Md5HasWideLanes(), Sha256HasWideLanes()).
void Md5MessagesInWideLanes(std::span<const WholeMessage> messages);
void Sha256MessagesInWideLanes(std::span<const WholeMessage> messages);
