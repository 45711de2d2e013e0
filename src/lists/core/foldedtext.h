#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <string>

/// A task's title and notes as a search reads them: composed and case-folded, so that a search is
/// a plain substring test. Plain ASCII text is its own composed form and folds to its lower case,
/// so it is searched where it lies, in the task's own text, with no copy (most titles and notes).
/// Other text is kept folded in one shared block: one byte per character when every folded
/// character fits in Latin-1, else UTF-16. Copies share the block.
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
        // Only ASCII characters: the only needles plain text can hold.
        bool m_ascii = true;
    };

    /// Whether the text is searched in place: plain ASCII.
    static bool isPlain(QStringView text);

    /// Plain text, searched in place.
    FoldedText() = default;
    /// Keeps the two texts, already folded.
    FoldedText(QStringView title, QStringView notes);
    FoldedText(const FoldedText& other) noexcept;
    FoldedText(FoldedText&& other) noexcept;
    FoldedText& operator=(FoldedText other) noexcept;
    ~FoldedText();

    /// Whether the title, else the notes, holds the needle. `title` and `notes` are the task's own
    /// texts, read when they are plain.
    bool contains(const Needle& needle, QStringView title, QStringView notes) const;

    /// Asks for what `contains` reads ahead of reading it.
    void prefetch(QStringView title, QStringView notes) const
    {
        if (m_block) {
            __builtin_prefetch(m_block);
        } else {
            __builtin_prefetch(title.data());
            __builtin_prefetch(notes.data());
        }
    }

    /// The folded texts of the task's own `title` and `notes`.
    QString title(QStringView title) const;
    QString notes(QStringView notes) const;
    /// Kept as a folded copy (else read in place).
    bool isCopied() const { return m_block; }
    /// The copy is kept one byte per character.
    bool isLatin1() const { return !m_block || !m_block->wide; }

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

    // None for plain text.
    Block* m_block = nullptr;
};
