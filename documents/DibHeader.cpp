/*
 * Works out where the parts of a bitmap in memory lie and fills in header values that follow from
 * them. Read turns the raw bytes into a Dib whose header field stays 0 for a size not supported,
 * and the public functions test that field first. WriteBmpFileHeader relies on the same total and
 * offset calculations, with 14 bytes added for itself.
 */
#include "documents/DibHeader.h"

#include <cstring>
#include <cstdlib>

namespace {

// Joins single bytes, lowest first, so neither the alignment of p nor the byte order of the
// machine matters.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct Dib {
    uint32_t header = 0;
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, imageSize = 0, colorsUsed = 0, profileOffset = 0, profileSize = 0;
};

Dib Read(const uint8_t* p)
{
    Dib d;
    d.header = GetDibHeaderSize(p);
    if (d.header == 12) {
        d.width = U16(p + 4);
        d.height = U16(p + 6);
        d.bits = U16(p + 10);
    } else if (d.header != 0) {
        d.width = I32(p + 4);
        d.height = I32(p + 8);
        d.bits = U16(p + 14);
        d.compression = U32(p + 16);
        d.imageSize = U32(p + 20);
        d.colorsUsed = U32(p + 32);
        if (d.header == 124) {
            d.profileOffset = U32(p + 112);
            d.profileSize = U32(p + 116);
        }
    }
    return d;
}

// Rows are padded to whole 32-bit units. Width 10 at 24 bits gives 240 bits, (240 + 31) / 32 = 8
// units, so 32 bytes.
uint32_t Stride(const Dib& d)
{
    return uint32_t(((d.bits * std::llabs(d.width) + 31) / 32) * 4);
}

// Entries take 3 bytes after a 12-byte header and 4 after the others: 8 bits give 768 or 1024
// bytes. A stated colour count replaces the full table size.
uint32_t ColorTable(const Dib& d)
{
    if (d.header == 12)
        return d.bits <= 8 ? 3u << d.bits : 0;
    if (d.colorsUsed != 0)
        return 4 * d.colorsUsed;
    return d.bits <= 8 ? 4u << d.bits : 0;
}

// Only the 40-byte header is followed by three separate 4-byte colour masks; the longer headers
// hold them inside.
uint32_t BitFields(const Dib& d)
{
    return d.header == 40 && d.compression == 3 ? 12 : 0;
}

}  // namespace

uint32_t GetDibHeaderSize(const uint8_t* dib)
{
    const uint32_t size = dib ? U32(dib) : 0;
    return size == 12 || size == 40 || size == 108 || size == 124 ? size : 0;
}

uint32_t GetDibTotalSize(const uint8_t* dib)
{
    const Dib d = Read(dib);
    if (d.header == 0)
        return 0;
    if (d.header == 12)
        return 12 + ColorTable(d) + Stride(d) * uint32_t(d.height);
    uint32_t image = d.imageSize;
    if (image == 0) {
        // For other compressions the row size says nothing about the stored size, so the total
        // cannot be told.
        if (d.compression != 0 && d.compression != 3)
            return 0;
        image = uint32_t(std::llabs(d.height)) * Stride(d);
    }
    uint32_t total = d.header + ColorTable(d) + image + BitFields(d);
    if (d.header == 124)
        total = (total > d.profileOffset ? total : d.profileOffset) + d.profileSize;
    return total;
}

uint32_t GetDibPixelOffset(const uint8_t* dib)
{
    const Dib d = Read(dib);
    if (d.header == 0)
        return 0;
    uint32_t offset = d.header + ColorTable(d) + BitFields(d);
    // A profile that starts at or before this point lies ahead of the pixels and pushes them back;
    // a later one follows them.
    if (d.header == 124 && d.profileOffset <= offset)
        offset += d.profileSize;
    return offset;
}

bool DeriveDibHeight(uint8_t* dib, size_t dataSize)
{
    const Dib d = Read(dib);
    if (d.header == 0)
        return false;
    if (d.height != 0)
        return true;
    const uint32_t stride = Stride(d);
    if (stride == 0)
        return false;
    if (d.header == 12) {
        const uint32_t rows = uint32_t((dataSize - 12 - ColorTable(d)) / stride);
        Put16(dib + 6, uint16_t(rows));
        return true;
    }
    uint32_t image = d.imageSize;
    if (image == 0) {
        image = uint32_t(dataSize - d.header - ColorTable(d) - BitFields(d) - (d.header == 124 ? d.profileSize : 0));
        Put32(dib + 20, image);
    }
    // With 32-byte rows an image of 3200 bytes has 100 rows and is stored as -100, the sign for
    // rows running from the top.
    Put32(dib + 8, uint32_t(-int32_t(image / stride)));
    return true;
}

bool WriteBmpFileHeader(uint8_t* file)
{
    const uint32_t total = GetDibTotalSize(file + 14);
    const uint32_t offset = GetDibPixelOffset(file + 14);
    if (total == 0 || offset == 0)
        return false;
    Put16(file, 0x4D42);
    Put32(file + 2, total + 14);
    Put32(file + 6, 0);
    Put32(file + 10, offset + 14);
    return true;
}
