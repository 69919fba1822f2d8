#include "engine/standard_method_codec.h"

#include <bit>
#include <cstring>

namespace qelmor::engine {

namespace {

enum Tag : uint8_t {
    kNull = 0x00,
    kTrue = 0x01,
    kFalse = 0x02,
    kInt32 = 0x03,
    kInt64 = 0x04,
    kDouble = 0x06,
    kString = 0x07,
    kList = 0x0C,
    kMap = 0x0D,
};

class Writer {
public:
    explicit Writer(ByteBuffer& out) : out_(out) {}

    void byte(uint8_t b) { out_.push_back(b); }

    void size(size_t value) {
        auto v = static_cast<uint32_t>(value);
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            if (v != 0) b |= 0x80;
            out_.push_back(b);
        } while (v != 0);
    }

    template <typename T> void little(T value) {
        using U = std::make_unsigned_t<T>;
        U bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (size_t i = 0; i < sizeof bits; ++i)
            out_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }

    void value(const EncodableValue& v) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    byte(kNull);
                } else if constexpr (std::is_same_v<T, bool>) {
                    byte(x ? kTrue : kFalse);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    byte(kInt32);
                    little(x);
                } else if constexpr (std::is_same_v<T, int64_t>) {
                    byte(kInt64);
                    little(x);
                } else if constexpr (std::is_same_v<T, double>) {
                    byte(kDouble);
                    little(std::bit_cast<uint64_t>(x));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    byte(kString);
                    size(x.size());
                    out_.insert(out_.end(), x.begin(), x.end());
                } else if constexpr (std::is_same_v<T, EncodableList>) {
                    byte(kList);
                    size(x.size());
                    for (const auto& item : x)
                        value(item);
                } else {
                    byte(kMap);
                    size(x.size());
                    for (const auto& [key, item] : x) {
                        value(key);
                        value(item);
                    }
                }
            },
            v.variant());
    }

private:
    ByteBuffer& out_;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return pos_ == size_; }
    size_t remaining() const { return size_ - pos_; }

    std::optional<uint8_t> byte() {
        if (pos_ >= size_) return std::nullopt;
        return data_[pos_++];
    }

    std::optional<size_t> size() {
        uint64_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            auto b = byte();
            if (!b) return std::nullopt;
            result |= static_cast<uint64_t>(*b & 0x7F) << shift;
            if ((*b & 0x80) == 0) {
                if (result > UINT32_MAX) return std::nullopt;
                return static_cast<size_t>(result);
            }
        }
        return std::nullopt;
    }

    template <typename U> std::optional<U> little() {
        if (remaining() < sizeof(U)) return std::nullopt;
        U bits = 0;
        for (size_t i = 0; i < sizeof(U); ++i)
            bits |= static_cast<U>(data_[pos_ + i]) << (8 * i);
        pos_ += sizeof(U);
        return bits;
    }

    std::optional<EncodableValue> value(int depth = 0) {
        if (depth > kMaxNestingDepth) return std::nullopt;
        auto tag = byte();
        if (!tag) return std::nullopt;
        switch (*tag) {
        case kNull:
            return EncodableValue();
        case kTrue:
            return EncodableValue(true);
        case kFalse:
            return EncodableValue(false);
        case kInt32: {
            auto bits = little<uint32_t>();
            if (!bits) return std::nullopt;
            return EncodableValue(std::bit_cast<int32_t>(*bits));
        }
        case kInt64: {
            auto bits = little<uint64_t>();
            if (!bits) return std::nullopt;
            return EncodableValue(std::bit_cast<int64_t>(*bits));
        }
        case kDouble: {
            auto bits = little<uint64_t>();
            if (!bits) return std::nullopt;
            return EncodableValue(std::bit_cast<double>(*bits));
        }
        case kString: {
            auto n = size();
            if (!n || *n > remaining()) return std::nullopt;
            std::string text(reinterpret_cast<const char*>(data_ + pos_), *n);
            pos_ += *n;
            return EncodableValue(std::move(text));
        }
        case kList: {
            auto n = size();
            // Every element takes at least one byte, so a count above the
            // remaining bytes is a lie. The list grows as elements arrive
            // rather than reserving the declared count: open levels each
            // declaring "all that remains" would otherwise reserve the input
            // size once per level.
            if (!n || *n > remaining()) return std::nullopt;
            EncodableList list;
            for (size_t i = 0; i < *n; ++i) {
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                list.push_back(std::move(*item));
            }
            return EncodableValue(std::move(list));
        }
        case kMap: {
            auto n = size();
            if (!n || *n > remaining() / 2) return std::nullopt;
            EncodableMap map;
            for (size_t i = 0; i < *n; ++i) {
                auto key = value(depth + 1);
                if (!key) return std::nullopt;
                auto item = value(depth + 1);
                if (!item) return std::nullopt;
                map.insert_or_assign(std::move(*key), std::move(*item));
            }
            return EncodableValue(std::move(map));
        }
        default:
            return std::nullopt;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace

ByteBuffer StandardMethodCodec::encodeValue(const EncodableValue& value) {
    ByteBuffer out;
    Writer(out).value(value);
    return out;
}

std::optional<EncodableValue> StandardMethodCodec::decodeValue(const uint8_t* data, size_t size) {
    Reader reader(data, size);
    auto value = reader.value();
    if (!value || !reader.atEnd()) return std::nullopt;
    return value;
}

ByteBuffer StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    ByteBuffer out;
    Writer writer(out);
    writer.value(EncodableValue(call.method));
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const uint8_t* data, size_t size) {
    Reader reader(data, size);
    auto method = reader.value();
    if (!method || !method->is<std::string>()) return std::nullopt;
    auto arguments = reader.value();
    if (!arguments || !reader.atEnd()) return std::nullopt;
    return MethodCall{std::move(method->get<std::string>()), std::move(*arguments)};
}

ByteBuffer StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) {
    ByteBuffer out;
    Writer writer(out);
    writer.byte(0);
    writer.value(result);
    return out;
}

ByteBuffer StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::string& message,
                                                    const EncodableValue& details) {
    ByteBuffer out;
    Writer writer(out);
    writer.byte(1);
    writer.value(EncodableValue(code));
    writer.value(EncodableValue(message));
    writer.value(details);
    return out;
}

std::optional<MethodReply> StandardMethodCodec::decodeEnvelope(const uint8_t* data, size_t size) {
    if (size == 0) return MethodReply(NotImplementedReply{});
    Reader reader(data, size);
    auto kind = reader.byte();
    if (*kind == 0) {
        auto value = reader.value();
        if (!value || !reader.atEnd()) return std::nullopt;
        return MethodReply(std::move(*value));
    }
    if (*kind != 1) return std::nullopt;
    auto code = reader.value();
    auto message = code ? reader.value() : std::nullopt;
    auto details = message ? reader.value() : std::nullopt;
    if (!details || !reader.atEnd() || !code->is<std::string>()) return std::nullopt;
    if (!message->is<std::string>() && !message->isNull()) return std::nullopt;
    ErrorReply error;
    error.code = code->get<std::string>();
    if (const auto* text = message->getIf<std::string>()) error.message = *text;
    error.details = std::move(*details);
    return MethodReply(std::move(error));
}

} // namespace qelmor::engine
