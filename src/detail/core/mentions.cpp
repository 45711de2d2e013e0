#include "mentions.h"

#include "model/taskorder.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr auto patternOptions
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// An @ and a name: letters, their marks, apostrophes and hyphens. No boundary before the @, so
// one inside a word or an e-mail address counts too.
const QRegularExpression& mentionPattern()
{
    static const QRegularExpression pattern(uR"(@[\p{L}][\p{L}\p{M}'’-]*)"_s, patternOptions);
    return pattern;
}

// Web addresses with a scheme, e-mail addresses, "www." hosts and bare host names, the first that
// starts leftmost winning. A bare host counts only with a known top-level domain (checked after).
const QRegularExpression& linkPattern()
{
    static const QString label = uR"([\p{L}\p{N}](?:[\p{L}\p{N}-]{0,61}[\p{L}\p{N}])?)"_s;
    static const QString rest = uR"([^\s<>"]*)"_s;
    static const QRegularExpression pattern(
        uR"((?<email>(?<![\p{L}\p{N}._%+-])[\p{L}\p{N}._%+-]+@%1(?:\.%1)*\.\p{L}{2,63})(?![\p{L}\p{N}_-]))"_s.arg(label)
            + uR"(|(?<scheme>\b(?:https?://|mailto:)[^\s<>"]+))"_s
            + uR"(|(?<www>(?<![\p{L}\p{N}@._%+/:-])www\.%1(?:\.%1)+(?:[/?#:]%2)?))"_s.arg(label, rest)
            + uR"(|(?<bare>(?<![\p{L}\p{N}@._%+/:-])%1(?:\.%1)*\.(?<tld>\p{L}{2,63})(?![\p{L}\p{N}_@-])(?::\d{1,5})?(?:[/?#]%2)?))"_s
                  .arg(label, rest),
        patternOptions);
    return pattern;
}

// Top-level domains that make a bare host name a link; every two-letter one counts as a country.
bool isKnownTopLevelDomain(const QString& tld)
{
    static const QSet<QString> generic{u"com"_s, u"org"_s, u"net"_s, u"edu"_s, u"gov"_s, u"mil"_s, u"int"_s, u"info"_s,
        u"biz"_s, u"name"_s, u"pro"_s, u"aero"_s, u"coop"_s, u"museum"_s, u"mobi"_s, u"asia"_s, u"tel"_s, u"travel"_s,
        u"jobs"_s, u"cat"_s, u"app"_s, u"dev"_s, u"xyz"_s, u"online"_s, u"site"_s, u"tech"_s, u"store"_s, u"blog"_s,
        u"shop"_s, u"cloud"_s, u"page"_s, u"news"_s, u"live"_s, u"email"_s, u"link"_s, u"art"_s, u"design"_s,
        u"world"_s, u"today"_s, u"club"_s, u"space"_s, u"wiki"_s, u"agency"_s, u"studio"_s, u"team"_s, u"work"_s,
        u"works"_s, u"company"_s, u"digital"_s, u"media"_s, u"network"_s, u"systems"_s, u"solutions"_s, u"services"_s,
        u"software"_s, u"google"_s, u"apple"_s};
    const QString lower = tld.toLower();
    const bool twoLetters = lower.size() == 2 && lower.at(0).isLower() && lower.at(1).isLower()
        && lower.at(0).unicode() < 0x80 && lower.at(1).unicode() < 0x80;
    return twoLetters || generic.contains(lower);
}

// Punctuation that ends a sentence rather than a link, and closing brackets without their pair.
qsizetype trimmedLinkLength(QStringView link)
{
    static const QString closing = u".,;:!?'\"’”»…"_s;
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link.at(length - 1);
        const auto unbalanced = [&](QChar open, QChar close) {
            const QStringView part = link.first(length);
            return last == close && part.count(open) < part.count(close);
        };
        if (closing.contains(last) || unbalanced(u'(', u')') || unbalanced(u'[', u']') || unbalanced(u'{', u'}'))
            --length;
        else
            break;
    }
    return length;
}

std::optional<QUrl> linkUrl(const QRegularExpressionMatch& match, const QString& text)
{
    if (match.capturedStart(u"email") >= 0) {
        const QUrl url(u"mailto:"_s + match.captured(u"email"), QUrl::TolerantMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    if (match.capturedStart(u"bare") >= 0 && !isKnownTopLevelDomain(match.captured(u"tld")))
        return std::nullopt;
    const bool hasScheme = match.capturedStart(u"scheme") >= 0;
    const QUrl url(hasScheme ? text : u"http://"_s + text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme() == u"mailto")
        return url.path().isEmpty() ? std::nullopt : std::optional(url);
    return url.host().isEmpty() ? std::nullopt : std::optional(url);
}

// The run as rich text that shows exactly its characters: markup characters escaped, and every
// line break (which the rich-text reader would take for a space) written as a break.
QString escaped(QStringView run)
{
    static const QRegularExpression lineBreaks(uR"(\r\n|[\n\r\x{2028}\x{2029}])"_s);
    return run.toString().toHtmlEscaped().replace(lineBreaks, u"<br>"_s);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The run as styled text that shows exactly its characters, as far as styled text can: markup
// characters escaped, every line break written as a break, and a blank that styled text would
// fold away (at the start of a line, or after another blank) written as a no-break space.
// `afterBlank` carries over from one run to the next.
QString styledEscaped(QStringView run, bool& afterBlank)
{
    QString out;
    out.reserve(run.size());
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run.at(i);
        if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < run.size() && run.at(i + 1) == u'\n')
                ++i;
            out += u"<br>"_s;
            afterBlank = true;
        } else if (c == u' ' || c == u'\t') {
            out += afterBlank ? u"&nbsp;"_s : QString(c);
            afterBlank = true;
        } else {
            switch (c.unicode()) {
            case u'<':
                out += u"&lt;"_s;
                break;
            case u'>':
                out += u"&gt;"_s;
                break;
            case u'&':
                out += u"&amp;"_s;
                break;
            case u'"':
                out += u"&quot;"_s;
                break;
            default:
                out += c;
            }
            afterBlank = false;
        }
    }
    return out;
}

char32_t codePointBefore(const QString& text, qsizetype index)
{
    const QChar previous = text.at(index - 1);
    if (previous.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(index - 2), previous);
    return previous.unicode();
}

} // namespace

QString foldForMention(const QString& text)
{
    QString folded;
    const QList<uint> codePoints = text.normalized(QString::NormalizationForm_D).toUcs4();
    for (const uint codePoint : codePoints) {
        if (QChar::category(char32_t(codePoint)) != QChar::Mark_NonSpacing)
            folded.append(QStringView(QChar::fromUcs4(char32_t(codePoint))));
    }
    return folded.toCaseFolded();
}

QList<DetectedLink> detectLinks(const QString& text)
{
    QList<DetectedLink> links;
    if (!text.contains(u'.'))
        return links;
    qsizetype offset = 0;
    while (offset < text.size()) {
        const QRegularExpressionMatch match = linkPattern().match(text, offset);
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const bool isEmail = match.capturedStart(u"email") >= 0;
        const qsizetype length = isEmail ? match.capturedLength()
                                         : trimmedLinkLength(QStringView(text).sliced(start, match.capturedLength()));
        const std::optional<QUrl> url = length > 0 ? linkUrl(match, text.sliced(start, length)) : std::nullopt;
        if (!url) {
            // Not a link after all: a shorter one may still start inside it.
            offset = start + 1;
            continue;
        }
        links.append(DetectedLink{start, length, *url});
        offset = start + length;
    }
    return links;
}

MentionText mentionText(const QString& text, const QList<Member>& known)
{
    // Per UTF-16 unit: the index of its link (or -1) and whether it belongs to a mention.
    QList<qsizetype> linkOf(text.size(), -1);
    QList<bool> mentioned(text.size(), false);
    const QList<DetectedLink> links = detectLinks(text);
    for (qsizetype i = 0; i < links.size(); ++i)
        std::fill_n(linkOf.begin() + links.at(i).start, links.at(i).length, i);

    if (text.contains(u'@')) {
        QSet<QString> firstNames;
        for (const Member& member : known)
            firstNames.insert(foldForMention(member.firstName()));
        QRegularExpressionMatchIterator matches = mentionPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (firstNames.contains(foldForMention(match.captured().mid(1))))
                std::fill_n(mentioned.begin() + match.capturedStart(), match.capturedLength(), true);
        }
    }

    MentionText result{text, {}};
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        while (end < text.size() && linkOf.at(end) == linkOf.at(i) && mentioned.at(end) == mentioned.at(i))
            ++end;
        if (linkOf.at(i) >= 0 || mentioned.at(i))
            result.spans.append(
                MentionSpan{i, end - i, linkOf.at(i) >= 0 ? links.at(linkOf.at(i)).url : QUrl(), mentioned.at(i)});
        i = end;
    }
    return result;
}

QString mentionMarkup(const MentionText& marked, const MentionMarkupStyle& style)
{
    const QStringView text(marked.text);
    // pre-wrap: tabs and runs of spaces stay as typed, long lines still wrap.
    QString html = u"<span style=\"white-space:pre-wrap\">"_s;
    qsizetype at = 0;
    for (const MentionSpan& span : marked.spans) {
        html += escaped(text.sliced(at, span.start - at));
        QString run = escaped(text.sliced(span.start, span.length));
        if (span.mention)
            run = u"<span style=\"color:%1;font-weight:600;font-size:%2px\">%3</span>"_s.arg(
                style.mentionColor, QString::number(style.mentionPixelSize), run);
        if (!span.link.isEmpty())
            run = u"<a href=\"%1\" style=\"color:%2;text-decoration:underline\">%3</a>"_s.arg(
                span.link.toString(QUrl::FullyEncoded).toHtmlEscaped(), style.linkColor, run);
        html += run;
        at = span.start + span.length;
    }
    html += escaped(text.sliced(at));
    return html + u"</span>"_s;
}

QString mentionStyledText(const MentionText& marked, const QString& mentionColor)
{
    const QStringView text(marked.text);
    QString styled;
    bool afterBlank = true;
    qsizetype at = 0;
    for (const MentionSpan& span : marked.spans) {
        styled += styledEscaped(text.sliced(at, span.start - at), afterBlank);
        QString run = styledEscaped(text.sliced(span.start, span.length), afterBlank);
        if (span.mention)
            run = u"<font color=\"%1\"><b>%2</b></font>"_s.arg(mentionColor, run);
        if (!span.link.isEmpty()) {
            // Styled text reads an attribute up to the first quote of either kind, and takes its
            // characters as they are (no entities).
            const QString href
                = span.link.toString(QUrl::FullyEncoded).replace(u'\'', u"%27"_s).replace(u'"', u"%22"_s);
            run = u"<a href=\"%1\">%2</a>"_s.arg(href, run);
        }
        styled += run;
        at = span.start + span.length;
    }
    return styled + styledEscaped(text.sliced(at), afterBlank);
}

std::optional<QString> mentionQuery(const QString& text)
{
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    if (at > 0 && !QChar::isSpace(codePointBefore(text, at)))
        return std::nullopt;
    const QString query = text.mid(at + 1);
    bool afterLetter = false;
    const QList<uint> codePoints = query.toUcs4();
    for (const uint codePoint : codePoints) {
        const char32_t c = codePoint;
        if (QChar::isLetter(c) || (afterLetter && QChar::isMark(c)))
            afterLetter = true;
        else if (c == U'-' || c == U'\'')
            afterLetter = false;
        else
            return std::nullopt;
    }
    return query;
}

QString insertMention(const Member& member, const QString& text)
{
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return text;
    return text.left(at) + u'@' + member.firstName() + u' ';
}

QList<Member> mentionCandidates(const QString& text, const QList<Member>& members, const std::optional<QString>& meId)
{
    const std::optional<QString> query = mentionQuery(text);
    if (!query)
        return {};
    const QString folded = foldForMention(*query);
    QList<Member> candidates;
    for (const Member& member : members) {
        if (meId && member.id == *meId)
            continue;
        if (folded.isEmpty() || foldForMention(member.firstName()).startsWith(folded)
            || foldForMention(member.name).contains(folded))
            candidates.append(member);
    }
    // Plain string order: by code point after canonical normalisation, so "Zoé" comes before "adam".
    std::sort(candidates.begin(), candidates.end(), [](const Member& a, const Member& b) {
        const QString left = a.name.normalized(QString::NormalizationForm_C);
        const QString right = b.name.normalized(QString::NormalizationForm_C);
        if (left != right)
            return codePointLess(left, right);
        return codePointLess(a.id, b.id);
    });
    return candidates;
}
