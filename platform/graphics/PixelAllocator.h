#pragma once

// The allocator of pixel memory. Large pictures spend most of their first
// touch in page faults; for buffers of several megabytes we align to 2 MiB
// and ask the kernel for huge pages, which it may grant or not (the memory
// works either way).

#include <cstddef>
#include <cstdint>
#include <new>

void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;

// Pixel bytes from that allocator, zeroed when made or grown. Made and freed
// as whole blocks, never byte by byte, which a build that instruments every
// loop would otherwise pay for in every pixel of every bitmap.
class TPixelBytes {
public:
    TPixelBytes() = default;
    explicit TPixelBytes(std::size_t size);
    ~TPixelBytes() { Release(); }
    TPixelBytes(TPixelBytes&& other) noexcept;
    TPixelBytes& operator=(TPixelBytes&& other) noexcept;
    TPixelBytes(const TPixelBytes&) = delete;
    TPixelBytes& operator=(const TPixelBytes&) = delete;

    std::uint8_t* data() { return FData; }
    const std::uint8_t* data() const { return FData; }
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    std::uint8_t* begin() { return FData; }
    std::uint8_t* end() { return FData + FSize; }
    const std::uint8_t* begin() const { return FData; }
    const std::uint8_t* end() const { return FData + FSize; }
    std::uint8_t& operator[](std::size_t i) { return FData[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return FData[i]; }
    // Keeps the bytes that fit; new ones are zero.
    void resize(std::size_t size);

private:
    void Release() noexcept;

    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
};
