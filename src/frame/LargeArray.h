// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arrays of tens of MB that are written once, such as an edition's depths in memory: mapped
// directly and offered to the kernel for huge pages, so that their first writes fault a few dozen
// times instead of thousands (a fault costs microseconds on a virtual machine). The values are
// left unset until written.
#include <cstddef>
#include <type_traits>

namespace nimbora {

// Memory of `bytes` mapped privately; raises std::bad_alloc when there is none.
class TLargeBlock {
public:
    TLargeBlock() = default;
    explicit TLargeBlock(std::size_t bytes);
    ~TLargeBlock();
    TLargeBlock(TLargeBlock&& other) noexcept;
    TLargeBlock& operator=(TLargeBlock&& other) noexcept;
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

    void* Data() const { return FData; }
    std::size_t Bytes() const { return FBytes; }

private:
    void* FData = nullptr;
    std::size_t FBytes = 0;
};

template <typename T>
requires std::is_trivially_copyable_v<T>
class TLargeArray {
public:
    TLargeArray() = default;
    explicit TLargeArray(std::size_t count)
        : FBlock(count * sizeof(T))
    {
    }

    // Told by the block, so that a moved-from array is empty.
    std::size_t size() const { return FBlock.Bytes() / sizeof(T); }
    bool empty() const { return size() == 0; }
    T* data() const { return static_cast<T*>(FBlock.Data()); }
    T& operator[](std::size_t i) const { return data()[i]; }

private:
    TLargeBlock FBlock;
};

} // namespace nimbora
