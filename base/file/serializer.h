// Serializers: typed reads of values from a byte stream.
//
// One operation reads a single value of a kind, another an array of them
// with a stride between elements. Values are taken little-endian as stored.
// The integer kinds come in two flavours per width (signed first, unsigned
// second) that read alike and differ only in the code a tracer sees. A
// boolean is one byte stored as 1 when non-zero. Every read may be reported
// to a tracer with its stream position, kind and count.
//
// The reading serializer takes its bytes from a block stream, arrays in one
// block read when they are contiguous. A serializer belongs to one thread.
#pragma once

#include <cstdint>

namespace zyl {

class BlockStream;

enum ValueKind : int {
    kValueInt8 = 0,
    kValueUInt8 = 1,
    kValueInt16 = 2,
    kValueUInt16 = 3,
    kValueInt32 = 4,
    kValueUInt32 = 5,
    kValueInt64 = 6,
    kValueUInt64 = 7,
    kValueFloat = 8,
    kValueDouble = 9,
    kValueBool = 10,
    kValueChar = 11,
};

class SerializerTracer {
public:
    virtual ~SerializerTracer() = default;
    virtual void OnRead(uint32_t position, ValueKind kind, uint32_t count) = 0;
};

class Serializer {
public:
    virtual ~Serializer() = default;
    virtual bool IsReading() const = 0;
    virtual bool IsWriting() const = 0;

    template <class T> void Read(T *destination) { ReadValue(KindOf<T>(), destination); }
    // Gives the number of elements read.
    template <class T> uint32_t ReadArray(T *destination, uint32_t count, uint32_t stride = sizeof(T)) {
        return ReadValues(KindOf<T>(), destination, count, stride);
    }

protected:
    virtual void ReadValue(ValueKind kind, void *destination) = 0;
    virtual uint32_t ReadValues(ValueKind kind, void *destination, uint32_t count, uint32_t stride) = 0;

private:
    template <class T> static constexpr ValueKind KindOf();
};

template <class T> constexpr ValueKind Serializer::KindOf() {
    static_assert(sizeof(T) == 0, "no value kind for this type");
    return kValueChar;
}
template <> constexpr ValueKind Serializer::KindOf<int8_t>() { return kValueInt8; }
template <> constexpr ValueKind Serializer::KindOf<uint8_t>() { return kValueUInt8; }
template <> constexpr ValueKind Serializer::KindOf<int16_t>() { return kValueInt16; }
template <> constexpr ValueKind Serializer::KindOf<uint16_t>() { return kValueUInt16; }
template <> constexpr ValueKind Serializer::KindOf<int32_t>() { return kValueInt32; }
template <> constexpr ValueKind Serializer::KindOf<uint32_t>() { return kValueUInt32; }
template <> constexpr ValueKind Serializer::KindOf<int64_t>() { return kValueInt64; }
template <> constexpr ValueKind Serializer::KindOf<uint64_t>() { return kValueUInt64; }
template <> constexpr ValueKind Serializer::KindOf<float>() { return kValueFloat; }
template <> constexpr ValueKind Serializer::KindOf<double>() { return kValueDouble; }
template <> constexpr ValueKind Serializer::KindOf<bool>() { return kValueBool; }
template <> constexpr ValueKind Serializer::KindOf<char>() { return kValueChar; }

class ReadSerializer : public Serializer {
public:
    explicit ReadSerializer(BlockStream *stream, SerializerTracer *tracer = nullptr)
        : m_pStream(stream), m_pTracer(tracer) {}
    bool IsReading() const override { return true; }
    bool IsWriting() const override { return false; }

protected:
    // A value cut short by the end of the data reads as zero bytes past it.
    void ReadValue(ValueKind kind, void *destination) override;
    uint32_t ReadValues(ValueKind kind, void *destination, uint32_t count, uint32_t stride) override;

private:
    void Trace(ValueKind kind, uint32_t count);

    BlockStream *m_pStream;
    SerializerTracer *m_pTracer;
};

} // namespace zyl
