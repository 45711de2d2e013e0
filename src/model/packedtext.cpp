#include "packedtext.h"

namespace {

// The packed word of `text`, or zero when it does not pack. `Char` is a UTF-16 or UTF-8 unit: a
// text that is ASCII throughout is the same characters in either.
template <typename Char> quint64 packed(const Char* text, qsizetype size)
{
    constexpr int maxPacked = 9;
    if (size <= 0 || size > maxPacked)
        return 0;
    quint64 bits = 1;
    for (qsizetype i = 0; i < size; ++i) {
        const auto unit = quint32(text[i]);
        if (unit == 0 || unit > 0x7f)
            return 0;
        bits |= quint64(unit) << (1 + 7 * i);
    }
    return bits;
}

} // namespace

PackedText::PackedText(const QString& text)
    : m_bits(packed(text.utf16(), text.size()))
{
    if (!m_bits && !text.isEmpty()) {
        auto* node = new SharedTextNode(text);
        node->ref.ref();
        m_bits = reinterpret_cast<quintptr>(node);
    }
}

PackedText PackedText::fromUtf8(std::string_view text)
{
    PackedText result;
    result.m_bits = packed(text.data(), qsizetype(text.size()));
    if (!result.m_bits && !text.empty())
        result = PackedText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return result;
}

QStringView PackedText::view(Buffer& buffer) const noexcept
{
    if (const SharedTextNode* node = this->node())
        return node->text;
    qsizetype size = 0;
    for (quint64 rest = m_bits >> 1; rest && size < maxPacked; rest >>= bitsPerChar)
        buffer[size_t(size++)] = char16_t(rest & 0x7f);
    return QStringView(buffer.data(), size);
}

QString PackedText::toString() const
{
    if (const SharedTextNode* node = this->node())
        return node->text;
    Buffer buffer;
    return view(buffer).toString();
}

std::string PackedText::toStdString() const
{
    if (const SharedTextNode* node = this->node())
        return JsonCodec::fromQString(node->text);
    // Packed characters are ASCII: the same bytes in UTF-8.
    std::string text;
    for (quint64 rest = m_bits >> 1; rest; rest >>= bitsPerChar)
        text.push_back(char(rest & 0x7f));
    return text;
}

bool operator==(const PackedText& a, const PackedText& b) noexcept
{
    // A text that packs is always packed, so a packed text and a kept one always differ.
    if (a.m_bits == b.m_bits)
        return true;
    const SharedTextNode* first = a.node();
    const SharedTextNode* second = b.node();
    return first && second && first->text == second->text;
}

bool operator==(const PackedText& a, const QString& b) noexcept
{
    PackedText::Buffer buffer;
    return a.view(buffer) == QStringView(b);
}

size_t qHash(const PackedText& text, size_t seed) noexcept
{
    // As the QString it replaces hashes.
    PackedText::Buffer buffer;
    return qHash(text.view(buffer), seed);
}

QDebug operator<<(QDebug debug, const PackedText& text)
{
    return debug << text.toString();
}

namespace JsonCodec {

void put(Json& object, std::string_view key, const PackedText& text)
{
    object[std::string(key)] = text.toStdString();
}

} // namespace JsonCodec
