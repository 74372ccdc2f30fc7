#pragma once
// Sizes inside a device-independent bitmap in memory: the information
// header (12, 40, 108 or 124 bytes) followed by the colour table and the
// rows. A scanner delivers such a bitmap; a BMP file is the same data with
// a 14-byte file header in front. Pure functions over the bytes.
#include <cstddef>
#include <cstdint>

/// The header's size when it is one of 12, 40, 108, 124; else 0 (and every
/// other function then gives 0 or false).
uint32_t GetDibHeaderSize(const uint8_t* dib);
/// Header, colour table and pixels (and the colour profile of a 124-byte
/// header); 0 when it cannot be told.
uint32_t GetDibTotalSize(const uint8_t* dib);
/// Where the pixels start, counted from the header.
uint32_t GetDibPixelOffset(const uint8_t* dib);
/// Fills in a missing height (0) from \p dataSize, the bytes of the bitmap
/// without file header: rows from the top (negative height), and the image
/// size. False when the row size is 0; a height already there stays.
bool DeriveDibHeight(uint8_t* dib, size_t dataSize);
/// Writes the 14-byte file header in front of the bitmap at \p file + 14.
/// False when a size is 0.
bool WriteBmpFileHeader(uint8_t* file);
