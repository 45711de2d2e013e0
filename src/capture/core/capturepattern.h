#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>

/// One regular expression of the capture parser, compiled once: searched without regard to case,
/// with Unicode letters, digits and spaces behind `\b`, `\d`, `\s` and `\w`. It is PCRE2, the
/// engine under QRegularExpression, called directly: the parser runs about fifteen searches per
/// keystroke, and the wrapper's allocations per search cost more than the searches.
///
/// Compiled once, then searched from any number of threads at a time.
class CapturePattern
{
public:
    /// The most capture groups a pattern may have.
    static constexpr int maxGroups = 8;

    /// Where a search matched, and where each capture group did.
    class Match
    {
    public:
        /// The whole match (0) or a group; an empty view for a group that took no part.
        QStringView captured(int group = 0) const;
        /// Whether the group took part in the match.
        bool hasCaptured(int group) const;
        qsizetype start() const { return m_spans[0].first; }

    private:
        friend class CapturePattern;
        QStringView m_text;
        std::array<std::pair<qsizetype, qsizetype>, maxGroups + 1> m_spans{};
        int m_count = 0;
    };

    explicit CapturePattern(const QString& pattern);
    ~CapturePattern();
    CapturePattern(const CapturePattern&) = delete;
    CapturePattern& operator=(const CapturePattern&) = delete;

    bool isValid() const { return m_code != nullptr; }
    /// Why the pattern did not compile.
    QString errorString() const { return m_error; }
    int captureCount() const { return m_captureCount; }

    /// The first match anywhere in `text`; none when there is none, when the pattern is invalid,
    /// or when `text` is not valid UTF-16.
    std::optional<Match> match(QStringView text) const;
    /// The same for a text already known to be valid UTF-16, which is then not checked again.
    std::optional<Match> matchValid(QStringView text) const;

    /// Whether `text` holds no unpaired surrogate.
    static bool isValidUtf16(QStringView text);

private:
    std::optional<Match> search(QStringView text, bool checked) const;

    struct Code;
    Code* m_code = nullptr;
    QString m_error;
    int m_captureCount = 0;
};
