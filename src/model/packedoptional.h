#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QDebug>
#include <QHashFunctions>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <type_traits>

/// An optional small value without the padding of `std::optional`: the value and a presence byte,
/// unaligned, so that a record can line several of them up end to end. An enumeration is kept in
/// one byte all told, its absence a byte value no case takes (a `std::optional` of one takes
/// eight). Reads like `std::optional` but hands the value out by copy.
template <typename T>
requires(std::is_trivially_copyable_v<T> && (!std::is_enum_v<T> || JsonEnum<T>)) class [[gnu::packed]] PackedOptional
{
    static constexpr bool isEnum = std::is_enum_v<T>;
    using Stored = std::conditional_t<isEnum, std::uint8_t, T>;
    static constexpr std::uint8_t absentByte = 0xff;

public:
    using value_type = T;

    constexpr PackedOptional() noexcept = default;
    constexpr PackedOptional(std::nullopt_t) noexcept { }
    constexpr PackedOptional(T value) noexcept
        : m_stored{stored(value), true}
    { }
    constexpr PackedOptional(const std::optional<T>& value) noexcept
        : m_stored{value ? stored(*value) : absent(), value.has_value()}
    { }

    constexpr bool has_value() const noexcept { return m_stored.present(); }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    constexpr T operator*() const noexcept { return T(m_stored.value); }
    constexpr T value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return **this;
    }
    constexpr T value_or(T fallback) const noexcept { return has_value() ? **this : fallback; }
    constexpr void reset() noexcept { *this = PackedOptional(); }

    /// For the functions that take the plain optional.
    constexpr operator std::optional<T>() const noexcept { return has_value() ? std::optional(**this) : std::nullopt; }

    friend constexpr bool operator==(const PackedOptional& a, const PackedOptional& b) noexcept
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend constexpr bool operator==(const PackedOptional& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend constexpr bool operator==(const PackedOptional& a, const std::optional<T>& b) noexcept
    {
        return a.has_value() == b.has_value() && (!b || *a == *b);
    }
    friend constexpr bool operator==(const PackedOptional& a, T b) noexcept { return a.has_value() && *a == b; }

private:
    static constexpr bool casesFitInStored()
    {
        if constexpr (std::is_enum_v<T>) {
            for (const auto& [value, name] : JsonEnumNames<T>::values) {
                const auto number = std::underlying_type_t<T>(value);
                if (number < 0 || number >= absentByte)
                    return false;
            }
        }
        return true;
    }
    static_assert(casesFitInStored(), "every case of the enumeration must fit in one byte, 0xff excepted");

    static constexpr Stored stored(T value) noexcept { return Stored(value); }
    static constexpr Stored absent() noexcept
    {
        if constexpr (isEnum)
            return absentByte;
        else
            return Stored{};
    }

    // The value and its presence; an enumeration keeps its absence in the value byte.
    struct [[gnu::packed]] Flagged
    {
        constexpr Flagged() noexcept = default;
        constexpr Flagged(Stored stored, bool isPresent) noexcept
            : value(stored)
            , presence(isPresent)
        { }
        constexpr bool present() const noexcept { return presence; }
        Stored value{};
        bool presence = false;
    };
    struct [[gnu::packed]] Unflagged
    {
        constexpr Unflagged() noexcept = default;
        constexpr Unflagged(Stored stored, bool) noexcept
            : value(stored)
        { }
        constexpr bool present() const noexcept { return value != absentByte; }
        Stored value = absentByte;
    };
    std::conditional_t<isEnum, Unflagged, Flagged> m_stored;
};

/// A marker of presence, then the value, as for the plain optional.
template <typename T> size_t qHash(const PackedOptional<T>& value, size_t seed = 0)
{
    seed = QtPrivate::QHashCombine{}(seed, value.has_value());
    if (value)
        seed = QtPrivate::QHashCombine{}(seed, *value);
    return seed;
}

template <typename T> QDebug operator<<(QDebug debug, const PackedOptional<T>& value)
{
    if (!value)
        return debug << "nullopt";
    return debug << *value;
}

namespace JsonCodec {

/// Writes the value when present; an absent one leaves the key out.
template <typename T> void put(Json& object, std::string_view key, const PackedOptional<T>& value)
{
    if (value)
        object[std::string(key)] = encode(*value);
}

} // namespace JsonCodec
