// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeArray.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace nimbora {

TLargeBlock::TLargeBlock(std::size_t bytes)
{
    // A zero size maps nothing and leaves the block empty, so the destructor skips munmap for it.
    if (bytes == 0)
        return;
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    // Only advice: without transparent huge pages the block stays as it is.
    madvise(data, bytes, MADV_HUGEPAGE);
    // The fields are set only after the mapping succeeded, so a throw leaves nothing for the
    // destructor to unmap.
    FData = data;
    FBytes = bytes;
}

TLargeBlock::~TLargeBlock()
{
    if (FData != nullptr)
        munmap(FData, FBytes);
}

TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : FData(std::exchange(other.FData, nullptr))
    , FBytes(std::exchange(other.FBytes, 0))
{
}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept
{
    if (this != &other) {
        // The old mapping moves into a local whose destructor unmaps it when the branch ends,
        // after this block has taken over other's mapping.
        TLargeBlock gone(std::move(*this));
        FData = std::exchange(other.FData, nullptr);
        FBytes = std::exchange(other.FBytes, 0);
    }
    return *this;
}

} // namespace nimbora
