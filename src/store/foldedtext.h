#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <string>

/// A task's title and notes, composed and case-folded, kept for a search that is a plain
/// substring test. Both lie in one shared block: one byte per character when every folded
/// character fits in Latin-1 (nearly every title and note), else UTF-16. Copies share the block.
class FoldedText
{
public:
    /// What a search looks for, folded the same way and kept in both widths.
    class Needle
    {
    public:
        Needle() = default;
        /// `folded` is already composed and case-folded.
        explicit Needle(QString folded);
        const QString& text() const { return m_text; }
        bool isEmpty() const { return m_text.isEmpty(); }

    private:
        friend class FoldedText;
        QString m_text;
        // The text as Latin-1 bytes, when it fits; a needle that does not fit is in no Latin-1 text.
        std::string m_latin1;
        bool m_fitsLatin1 = true;
    };

    /// Not made yet: holds nothing, and `isMade` tells it from two empty texts.
    FoldedText() = default;
    /// Keeps the two texts, already folded.
    FoldedText(QStringView title, QStringView notes);
    FoldedText(const FoldedText& other) noexcept;
    FoldedText(FoldedText&& other) noexcept;
    FoldedText& operator=(FoldedText other) noexcept;
    ~FoldedText();

    /// Whether the title, else the notes, holds the needle.
    bool contains(const Needle& needle) const;

    /// Asks for what `contains` reads ahead of reading it.
    void prefetch() const { __builtin_prefetch(m_block); }

    QString title() const;
    QString notes() const;
    /// Kept one byte per character.
    bool isLatin1() const { return !m_block || !m_block->wide; }
    /// Made from two texts, if empty ones.
    bool isMade() const { return m_block; }

private:
    struct Block
    {
        std::atomic<int> ref{1};
        quint32 titleSize = 0;
        quint32 notesSize = 0;
        bool wide = false;
        // The title's characters, then the notes', in the same allocation.
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
        const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
        const char16_t* units() const { return reinterpret_cast<const char16_t*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(char16_t) == 0);
    QString text(quint32 from, quint32 size) const;

    // Two empty texts share one block that is never freed.
    static Block s_empty;
    bool owns() const { return m_block && m_block != &s_empty; }

    // None until made.
    Block* m_block = nullptr;
};
