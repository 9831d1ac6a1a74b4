#pragma once
// The layout of a Windows executable or library (PE image) as the readers of its parts need it:
// the data directories and the sections that map relative virtual addresses to file offsets.
// Every offset taken from the file is checked against the file's size before it is used, and the
// headers against limits real images stay far under: a crafted offset is refused, not followed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/files/file_handle.h"
#include "core/result.h"
#include "discovery/read_budget.h"

namespace tallowbox {

// Compilers and linkers put the PE header within the first few hundred bytes and end the section
// table within the first kilobyte or two.
inline constexpr std::uint64_t kPeHeaderOffsetLimit = 4096;
inline constexpr std::uint64_t kPeHeadersLimit = std::uint64_t{64} << 10;

// Random access to the bytes of one image.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` from `offset`; false when any of it lies outside the source or cannot be read.
    virtual bool read_at(std::uint64_t offset, std::span<std::byte> out) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override;

private:
    std::span<const std::byte> bytes_;
};

// An open file of a size measured once: reads past that size fail even when the file has grown.
class FileByteSource final : public ByteSource {
public:
    FileByteSource(const FileHandle& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override;

private:
    const FileHandle& file_;
    std::uint64_t size_;
};

// Bytes read from an image: not zeroed first, since the read fills them at once.
using ReadBytes = std::unique_ptr<std::byte[]>;

// Little-endian fields and blocks of an image. Its head, where the headers lie, is read in one go
// and served from memory: a file costs a read or two, not one per field. Every byte read from the
// source is paid from `budget` first; a read the budget refuses fails like one past the end.
class ImageReader {
public:
    // Reads the head (the first 4 KiB, or the whole image when it is smaller).
    ImageReader(const ByteSource& source, ReadBudget& budget);
    ReadBudget& budget() const { return budget_; }
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= source_.size() && length <= source_.size() - offset;
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const;
    std::optional<std::uint32_t> u32(std::uint64_t offset) const;
    // Makes the head the first `length` bytes at least, in one read; false when the image is shorter.
    bool extend_head(std::uint64_t length);
    // `length` bytes at `offset`: a view of the head when it holds them, else read in one go into
    // `storage`, which then backs the view.
    std::optional<std::span<const std::byte>> block(std::uint64_t offset, std::uint64_t length,
                                                    ReadBytes& storage) const;

private:
    bool read(std::uint64_t offset, std::span<std::byte> out) const;

    std::span<const std::byte> head() const { return {head_.get(), head_size_}; }

    const ByteSource& source_;
    ReadBudget& budget_;
    ReadBytes head_;
    std::size_t head_size_ = 0;
};

struct PeLayout {
    std::uint64_t directories = 0;  // file offset of the first data directory
    std::uint32_t directory_count = 0;
    std::uint64_t section_table = 0;
    std::uint16_t section_count = 0;
};

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

// Why bytes have no PE layout.
enum class PeFault : std::uint8_t {
    kNotImage,  // no "MZ", or a DOS program without the "PE" signature
    kBroken,    // an image whose headers are cut short or make no sense
};

// The layout of a PE32 or PE32+ image, whose headers up to the end of the section table are then
// in the reader's head. An image whose PE header lies past kPeHeaderOffsetLimit, or whose headers
// end past kPeHeadersLimit, is kBroken, found so without reading up to them.
Result<PeLayout, PeFault> read_pe_layout(ImageReader& image);

// The data directory at `index` (2 the resources, 14 the .NET runtime header) when the image has
// one there with a non-zero address.
std::optional<DataDirectory> pe_data_directory(const ImageReader& image, const PeLayout& layout, std::uint32_t index);

// The file offset of `length` bytes at a relative virtual address, when one section's data holds
// them all.
std::optional<std::uint64_t> pe_file_offset(const ImageReader& image, const PeLayout& layout, std::uint64_t rva,
                                            std::uint64_t length);

}  // namespace tallowbox
