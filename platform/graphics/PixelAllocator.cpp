/*
 * Allocates the pixel byte blocks behind TPixelBytes. AllocatePixelMemory takes one of two paths:
 * below 4 MiB it uses plain malloc, and above that it uses aligned_alloc with a huge-page hint.
 * Both paths free with std::free, which is why FreePixelMemory ignores the size it is given.
 */
#include "platform/graphics/PixelAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t HugeThreshold = std::size_t(4) << 20;

}  // namespace

void* AllocatePixelMemory(std::size_t bytes)
{
    if (bytes < HugeThreshold) {
        // A request for 0 bytes asks for 1 byte, so the null check only fires on real exhaustion.
        void* memory = std::malloc(bytes == 0 ? 1 : bytes);
        if (!memory) throw std::bad_alloc();
        return memory;
    }
    // aligned_alloc needs a size that is a multiple of the alignment; for example, 5 MiB rounds up
    // to 6 MiB.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, rounded);
    if (!memory) throw std::bad_alloc();
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void FreePixelMemory(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

TPixelBytes::TPixelBytes(std::size_t size)
    : FData(size ? static_cast<std::uint8_t*>(AllocatePixelMemory(size)) : nullptr), FSize(size)
{
    if (FData)
        std::memset(FData, 0, size);
}

TPixelBytes::TPixelBytes(TPixelBytes&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0))
{
}

TPixelBytes& TPixelBytes::operator=(TPixelBytes&& other) noexcept
{
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
    }
    return *this;
}

void TPixelBytes::resize(std::size_t size)
{
    if (size == FSize)
        return;
    // The new block is already zeroed. The copy keeps min(old, new) bytes; for example, going from
    // 10 bytes to 4 keeps the first 4.
    TPixelBytes grown(size);
    if (FSize)
        std::memcpy(grown.FData, FData, std::min(size, FSize));
    *this = std::move(grown);
}

void TPixelBytes::Release() noexcept
{
    if (FData)
        FreePixelMemory(FData, FSize);
    // Nulling the fields lets the destructor run after a move without freeing twice.
    FData = nullptr;
    FSize = 0;
}
