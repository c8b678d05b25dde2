#pragma once
#include "engines/KernelRace.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Register updates of the reflected CRC-32 (polynomial 0xEDB88320). The
// register is the running state before the final complement: a CRC starts
// from 0xFFFFFFFF. Every path gives the same register as the byte-wise one.

// Entry i: i run through eight reflected shifts; entry 1 is 0x77073096.
const std::array<std::uint32_t, 256>& Crc32StandardTable();

// One table lookup per byte: the reference the faster paths must equal.
std::uint32_t Crc32UpdateBytewise(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
// Sixteen bytes per step through sixteen tables, for any processor.
std::uint32_t Crc32UpdateSlicing(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
// Carry-less multiply folding; falls back to slicing where the processor lacks it.
std::uint32_t Crc32UpdateClmul(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
bool Crc32HasClmul();
// The path that ran fastest on this machine, raced at first use.
// QUORBIX_CRC32_KERNEL=table|clmul forces one where it can run.
const KernelChoice& Crc32KernelChoice();
std::uint32_t Crc32Update(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
