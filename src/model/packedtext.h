#pragma once

#include "jsoncodec.h"
#include "sharedtext.h"

#include <QDebug>
#include <QString>
#include <QStringView>
#include <array>
#include <string>
#include <string_view>
#include <utility>

/// A short text in eight bytes, for a field that every record has and that is mostly a few ASCII
/// characters (an ordering key such as "a0V" or "m"): up to nine ASCII characters (none of them
/// NUL) are packed into the word itself, so such a text costs no heap at all, where a QString
/// takes 24 bytes in the record and a ~48-byte block beside it. A longer or other text lives in a
/// shared node that copies share. Reads like the QString it replaces: assigned from text,
/// converted to text, compared as text, equal exactly when the texts are.
class PackedText
{
public:
    PackedText() noexcept = default;
    PackedText(const QString& text);
    /// From UTF-8 without a QString on the way when the text packs, for the readers.
    static PackedText fromUtf8(std::string_view text);

    PackedText(const PackedText& other) noexcept
        : m_bits(other.m_bits)
    {
        if (const SharedTextNode* node = other.node())
            node->ref.ref();
    }
    PackedText(PackedText&& other) noexcept
        : m_bits(std::exchange(other.m_bits, 0))
    { }
    PackedText& operator=(const PackedText& other) noexcept
    {
        PackedText copy(other);
        std::swap(m_bits, copy.m_bits);
        return *this;
    }
    PackedText& operator=(PackedText&& other) noexcept
    {
        PackedText taken(std::move(other));
        std::swap(m_bits, taken.m_bits);
        return *this;
    }
    ~PackedText()
    {
        if (const SharedTextNode* node = this->node(); node && !node->ref.deref())
            delete node;
    }

    bool isEmpty() const noexcept { return m_bits == 0; }
    /// Whether the text is packed in the word (not kept in a node).
    bool isPacked() const noexcept { return m_bits & packedTag; }
    QString toString() const;
    operator QString() const { return toString(); }
    std::string toStdString() const;

    friend bool operator==(const PackedText& a, const PackedText& b) noexcept;
    friend bool operator==(const PackedText& a, const QString& b) noexcept;
    friend size_t qHash(const PackedText& text, size_t seed) noexcept;

private:
    static constexpr quint64 packedTag = 1;
    static constexpr int bitsPerChar = 7;
    static constexpr int maxPacked = 9;
    using Buffer = std::array<char16_t, maxPacked>;

    // The text as a view: the node's, or the packed characters spelled out into `buffer`.
    QStringView view(Buffer& buffer) const noexcept;
    const SharedTextNode* node() const noexcept
    {
        return m_bits && !(m_bits & packedTag) ? reinterpret_cast<const SharedTextNode*>(m_bits) : nullptr;
    }

    // Zero: the empty text. Odd: up to nine 7-bit characters above the tag bit, the first lowest,
    // unused places zero. Otherwise: a node of our own reference.
    quint64 m_bits = 0;
    static_assert(sizeof(void*) <= sizeof(quint64) && alignof(SharedTextNode) > 1);
    static_assert(1 + maxPacked * bitsPerChar <= 64);
};

size_t qHash(const PackedText& text, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const PackedText& text);

namespace JsonCodec {

void put(Json& object, std::string_view key, const PackedText& text);

} // namespace JsonCodec
