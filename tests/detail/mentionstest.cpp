// test-labels: unit
#include "detail/core/mentions.h"

#include "detailfixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using StoreTesting::memberNamed;

namespace {

using Links = QList<QPair<QString, QString>>;

// Names picked for the hard cases: one first name that begins another (Jean and Jean-Luc), letters
// that take two UTF-16 units (m-4 and m-6), and an accent stored as a separate combining mark
// (m-5).
QList<Member> known()
{
    return {memberNamed(u"m-1"_s, u"Anna Smith"_s), memberNamed(u"m-2"_s, u"Jean-Luc Picard"_s),
        memberNamed(u"m-3"_s, u"Jean Valjean"_s), memberNamed(u"m-4"_s, u"𝐀da Lovelace"_s),
        memberNamed(u"m-5"_s, u"Zoe\u0301 Martin"_s), memberNamed(u"m-6"_s, u"𠀋郎 Sato"_s)};
}

// The highlighted pieces of a text, in order.
QStringList mentioned(const MentionText& marked)
{
    QStringList pieces;
    // Links are spans as well, so just those flagged as mentions are taken. Start and length count
    // UTF-16 units, as mid() does.
    for (const MentionSpan& span : marked.spans) {
        if (span.mention)
            pieces.append(marked.text.mid(span.start, span.length));
    }
    return pieces;
}

} // namespace

// Tests plain text functions that need neither store nor view. One group follows a written text:
// mentionText() splits it into spans for links and mentions, which mentionMarkup() and
// mentionStyledText() turn into two kinds of rich text. The other follows typing: mentionQuery()
// finds the open mention, mentionCandidates() the members that fit it, and insertMention()
// completes it. Several slots share a name with the function they test, so the calls inside them
// need the leading "::".
class MentionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::newRow("two words") << u"Anna Smith"_s << u"Anna"_s;
        QTest::newRow("spaces around") << u"  Bo  Lee"_s << u"Bo"_s;
        QTest::newRow("hyphenated") << u"Jean-Luc Picard"_s << u"Jean-Luc"_s;
        // Without a word to take, the name comes back unchanged, spaces included.
        QTest::newRow("no word: the whole name") << u"  "_s << u"  "_s;
        QTest::newRow("empty") << QString() << QString();
        // A tab does not divide words, so the first name runs on to the next space.
        QTest::newRow("only U+0020 separates") << u"Zoé\tDurand Roux"_s << u"Zoé\tDurand"_s;
    }

    void firstName()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QCOMPARE(memberNamed(u"m"_s, name).firstName(), first);
    }

    // The word after "@" has to equal a first name, ignoring case and accents. The highlighted
    // piece keeps the characters as typed.
    void mentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("highlighted");
        QTest::newRow("lower case") << u"ping @anna"_s << QStringList{u"@anna"_s};
        QTest::newRow("accent folded") << u"@Ánna ?"_s << QStringList{u"@Ánna"_s};
        QTest::newRow("only first names") << u"@Smith"_s << QStringList{};
        // The apostrophe belongs to the word, so "Anna's" is compared as a whole and equals no
        // first name; the hyphen in the next row works the same way.
        QTest::newRow("apostrophe taken in") << u"@Anna's"_s << QStringList{};
        QTest::newRow("hyphen taken in") << u"@Anna-Marie"_s << QStringList{};
        // A digit ends the word, so "Anna" is compared and found, and the 2 stays outside the
        // highlight.
        QTest::newRow("stops before a digit") << u"@Anna2"_s << QStringList{u"@Anna"_s};
        QTest::newRow("hyphenated and plain first names")
            << u"@jean-luc and @jean"_s << QStringList{u"@jean-luc"_s, u"@jean"_s};
        QTest::newRow("no at sign") << u"anna and jean"_s << QStringList{};
        // A finished text is marked even without a space before "@", unlike mentionQuery(), which
        // offers nothing there.
        QTest::newRow("inside a word") << u"hi@anna"_s << QStringList{u"@anna"_s};
        QTest::newRow("a letter outside the basic plane") << u"@𝐀da, look"_s << QStringList{u"@𝐀da"_s};
        QTest::newRow("an ideograph outside the basic plane") << u"@𠀋郎!"_s << QStringList{u"@𠀋郎"_s};
        QTest::newRow("combining mark in the name") << u"@Zoe\u0301 here"_s << QStringList{u"@Zoe\u0301"_s};
        // The typed É is one character, while the member's name has e and a combining mark; they
        // match all the same.
        QTest::newRow("precomposed for a decomposed name") << u"@ZOÉ"_s << QStringList{u"@ZOÉ"_s};
        QTest::newRow("unknown") << u"@Bob"_s << QStringList{};
    }

    void mentions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, highlighted);
        const MentionText marked = mentionText(text, known());
        // Marking adds spans and leaves the text itself untouched.
        QCOMPARE(marked.text, text);
        QCOMPARE(mentioned(marked), highlighted);
    }

    // Links come first; a mention inside one keeps the link and adds its own look.
    void mentionInsideALink()
    {
        const QString text = u"write to bea@anna.example.com now"_s;
        const MentionText marked = mentionText(text, known());
        const QUrl mail(u"mailto:bea@anna.example.com"_s);
        // "write to " takes 9 characters, so the address starts at 9. It is cut around the
        // mention: "bea" at 9, "@anna" at 12 and ".example.com" at 17, 12 long. The pieces meet
        // without overlapping, and all three keep the mail address.
        QCOMPARE(marked.spans, (QList<MentionSpan>{{9, 3, mail, false}, {12, 5, mail, true}, {17, 12, mail, false}}));
    }

    void detectLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Links>("links");
        // A host needs a dot, even with a scheme in front.
        QTest::newRow("nothing without a dot") << u"see https://localhost/x now"_s << Links{};
        QTest::newRow("web address, trailing comma")
            << u"visit https://example.com/a?b=c#d, then"_s
            << Links{{u"https://example.com/a?b=c#d"_s, u"https://example.com/a?b=c#d"_s}};
        // Without a scheme, http is put in front of the address, while the linked text stays as
        // written. The closing full stop belongs to the sentence.
        QTest::newRow("bare host with a path, full stop")
            << u"see example.com/path."_s << Links{{u"example.com/path"_s, u"http://example.com/path"_s}};
        QTest::newRow("www host") << u"www.example.org is up"_s
                                  << Links{{u"www.example.org"_s, u"http://www.example.org"_s}};
        // The first closing bracket pairs with the one inside the address and stays; the last one
        // pairs with the bracket before "see" and is dropped.
        QTest::newRow("balanced brackets stay")
            << u"(see https://en.wikipedia.org/wiki/Foo_(bar))"_s
            << Links{{u"https://en.wikipedia.org/wiki/Foo_(bar)"_s, u"https://en.wikipedia.org/wiki/Foo_(bar)"_s}};
        QTest::newRow("an unbalanced bracket goes")
            << u"(https://example.com)"_s << Links{{u"https://example.com"_s, u"https://example.com"_s}};
        QTest::newRow("e-mail address") << u"mail bea@example.com."_s
                                        << Links{{u"bea@example.com"_s, u"mailto:bea@example.com"_s}};
        QTest::newRow("two links in order") << u"a.example.fr and https://b.example.com"_s
                                            << Links{{u"a.example.fr"_s, u"http://a.example.fr"_s},
                                                   {u"https://b.example.com"_s, u"https://b.example.com"_s}};
        QTest::newRow("quotes and angle brackets end a link")
            << u"<https://x.example.com/\"onclick=1>"_s
            << Links{{u"https://x.example.com/"_s, u"https://x.example.com/"_s}};
        // A dot alone does not make a host: "txt", "3" and "g" are not accepted as endings.
        QTest::newRow("unknown endings are no hosts") << u"notes.txt, version 1.2.3, e.g. this"_s << Links{};
        // The host inside the ftp address is not picked up on its own either.
        QTest::newRow("other schemes are not links") << u"ftp://files.example.com/x"_s << Links{};
        QTest::newRow("a scheme without a host") << u"https://.x"_s << Links{};
        // The link covers the text as typed, but its address has the host in the ASCII form used
        // for domain names.
        QTest::newRow("a host outside ASCII")
            << u"menu at café.fr/carte"_s << Links{{u"café.fr/carte"_s, u"http://xn--caf-dma.fr/carte"_s}};
    }

    void detectLinks()
    {
        QFETCH(QString, text);
        QFETCH(Links, links);
        Links found;
        for (const DetectedLink& link : ::detectLinks(text))
            found.append({text.mid(link.start, link.length), link.url.toString(QUrl::FullyEncoded)});
        QCOMPARE(found, links);
    }

    // Every character of the text is escaped, so no markup of the writer's survives; line breaks,
    // tabs and runs of spaces are kept by the pre-wrap span.
    void markupEscapesEverything()
    {
        // Puts a tag, an entity already written out, a break, runs of spaces, a mention and a link
        // with "&" into one text.
        const QString text
            = u"<img src=\"file:///etc/x.png\"> &amp;\n  two  spaces @anna https://x.example.com/?a=1&b=2"_s;
        // The first colour is for links, the second for mentions, as the checks below show; 15 is
        // the pixel size given to a mention.
        const QString html = mentionMarkup(mentionText(text, known()), {u"#112233"_s, u"#445566"_s, 15});
        // The writer's "&amp;" becomes "&amp;amp;", so it is shown as those five characters and
        // not as "&".
        QVERIFY(html.startsWith(
            u"<span style=\"white-space:pre-wrap\">&lt;img src=&quot;file:///etc/x.png&quot;&gt; &amp;amp;<br>  two  spaces "_s));
        QVERIFY(!html.contains(u"<img"_s));
        QVERIFY(html.contains(u"<span style=\"color:#445566;font-weight:600;font-size:15px\">@anna</span>"_s));
        // The "&" is escaped in the address as well as in the text, unlike in the styled text
        // further down.
        QVERIFY(html.contains(
            u"<a href=\"https://x.example.com/?a=1&amp;b=2\" style=\"color:#112233;text-decoration:underline\">https://x.example.com/?a=1&amp;b=2</a>"_s));
        QVERIFY(html.endsWith(u"</span>"_s));
        // "\r\n" counts as one break, not two; a lone "\r" and the line separator give one each,
        // and the tab passes through.
        QCOMPARE(mentionMarkup(mentionText(u"a\r\nb\rc\u2028d\te"_s, {}), {}),
            u"<span style=\"white-space:pre-wrap\">a<br>b<br>c<br>d\te</span>"_s);
    }

    // The preview's styled text: no markup of the writer's survives, and what styled text would
    // fold (breaks, blanks at a line's start or after another) is written out.
    void styledText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styled");
        QTest::newRow("markup characters") << u"<img src=\"file:///x.png\"> &amp; it's"_s
                                           << u"&lt;img src=&quot;file:///x.png&quot;&gt; &amp;amp; it's"_s;
        QTest::newRow("line breaks") << u"a\r\nb\rc\u2028d\u2029e\nf"_s << u"a<br>b<br>c<br>d<br>e<br>f"_s;
        // The first blank of a run inside a line stays as it is and the next becomes a fixed
        // space: "two  spaces" gives one of each. At the start of the text both are replaced, and
        // the single blank at the end is left alone.
        QTest::newRow("runs of blanks") << u"  two  spaces\tand\t\ttabs "_s
                                        << u"&nbsp;&nbsp;two &nbsp;spaces\tand\t&nbsp;tabs "_s;
        QTest::newRow("blank after a break") << u"a\n b"_s << u"a<br>&nbsp;b"_s;
        QTest::newRow("mention") << u"hi @anna, see"_s << u"hi <font color=\"#445566\"><b>@anna</b></font>, see"_s;
        // The quote becomes %27 in the address but stays plain in the text; with "&" it is the
        // text that gets the escape.
        QTest::newRow("link: quotes encoded, ampersand kept in the address")
            << u"https://x.example.com/it's/?a=1&b=2 ok"_s
            << u"<a href=\"https://x.example.com/it%27s/?a=1&b=2\">https://x.example.com/it's/?a=1&amp;b=2</a> ok"_s;
    }

    void styledText()
    {
        QFETCH(QString, text);
        QFETCH(QString, styled);
        QCOMPARE(mentionStyledText(mentionText(text, known()), u"#445566"_s), styled);
    }

    void mentionQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("query");
        // An invalid variant means no open mention. That differs from an empty query, as after a
        // lone "@", which offers everyone.
        const QVariant none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("at sign alone") << u"@"_s << QVariant(QString());
        QTest::newRow("after a space") << u"hi @an"_s << QVariant(u"an"_s);
        // A mention being typed must start the text or follow a blank or a line break, so an
        // e-mail address does not open the list.
        QTest::newRow("inside a word") << u"hi@an"_s << none;
        QTest::newRow("trailing space") << u"@an "_s << none;
        QTest::newRow("straight apostrophe") << u"@o'br"_s << QVariant(u"o'br"_s);
        // Just the straight apostrophe continues a query; the typographic one ends it.
        QTest::newRow("typographic apostrophe") << u"@o’br"_s << none;
        QTest::newRow("line break after") << u"@jo\n"_s << none;
        QTest::newRow("line break before") << u"first line\n@jo"_s << QVariant(u"jo"_s);
        QTest::newRow("a digit") << u"@jo2"_s << none;
        QTest::newRow("the last at sign counts") << u"@anna and @b"_s << QVariant(u"b"_s);
        QTest::newRow("surrogate pair letters") << u"@𝐀d"_s << QVariant(u"𝐀d"_s);
        QTest::newRow("combining mark") << u"@Zoe\u0301"_s << QVariant(u"Zoe\u0301"_s);
        // The unit before "@" is the second half of a surrogate pair, which must not be taken for
        // a space.
        QTest::newRow("after a surrogate pair that is no space") << u"𝐀@jo"_s << none;
    }

    void mentionQuery()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, query);
        const std::optional<QString> found = ::mentionQuery(text);
        // Checked before the value, so that "none" and "empty" cannot be confused.
        QCOMPARE(found.has_value(), query.isValid());
        if (found)
            QCOMPARE(*found, query.toString());
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Both kinds of match are in the list: "Anna" begins with "an", while "Dane", "Joan" and
        // "Blanc" contain it. Andrea Ross would fit too, but is the user.
        QTest::newRow("prefix of a first name, then inside full names")
            << u"hi @an"_s << QStringList{u"Anna Lee"_s, u"Ben Dane"_s, u"Joan Smith"_s, u"Zoé Blanc"_s};
        // The order follows character codes, not the alphabet of a language: capitals, then lower
        // case, then É.
        QTest::newRow("everyone but me, capitals first") << u"@"_s
                                                         << QStringList{u"Anna Lee"_s, u"Ben Dane"_s, u"Joan Smith"_s,
                                                                u"Zoé Blanc"_s, u"adam Ray"_s, u"Émile Roux"_s};
        QTest::newRow("accents and case folded") << u"@EMI"_s << QStringList{u"Émile Roux"_s};
        // adam's first name begins with the query, yet he comes last: a better match does not move
        // a name up.
        QTest::newRow("Zoé before adam") << u"@a"_s
                                         << QStringList{u"Anna Lee"_s, u"Ben Dane"_s, u"Joan Smith"_s, u"Zoé Blanc"_s,
                                                u"adam Ray"_s};
        QTest::newRow("no open mention") << u"@an "_s << QStringList{};
    }

    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // Deliberately unsorted, so the order of the result has to come from the function.
        const QList<Member> members{memberNamed(u"1"_s, u"Joan Smith"_s), memberNamed(u"2"_s, u"Anna Lee"_s),
            memberNamed(u"3"_s, u"Ben Dane"_s), memberNamed(u"me"_s, u"Andrea Ross"_s),
            memberNamed(u"4"_s, u"adam Ray"_s), memberNamed(u"5"_s, u"Zoé Blanc"_s),
            memberNamed(u"6"_s, u"Émile Roux"_s)};
        QStringList found;
        for (const Member& member : mentionCandidates(text, members, u"me"_s))
            found.append(member.name);
        QCOMPARE(found, names);
        // Without an id to leave out, Andrea Ross is found.
        QCOMPARE(mentionCandidates(u"@andrea"_s, members, std::nullopt).size(), 1);
    }

    void insertMention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("completes the last mention") << u"Thanks @jo"_s << u"Joan Smith"_s << u"Thanks @Joan "_s;
        // The text is replaced from the last "@" on, so the one in "a@b" stays.
        QTest::newRow("only the last at sign") << u"a@b c @jo"_s << u"Joan Smith"_s << u"a@b c @Joan "_s;
        // With nothing to complete, the text comes back unchanged.
        QTest::newRow("no at sign") << u"Thanks"_s << u"Joan Smith"_s << u"Thanks"_s;
        QTest::newRow("an empty name") << u"@"_s << QString() << u"@ "_s;
    }

    void insertMention()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, result);
        const QString inserted = ::insertMention(memberNamed(u"1"_s, name), text);
        QCOMPARE(inserted, result);
        // The space put after the name must close the mention, or the list of members would stay
        // open. Texts without "@" are exempt, as nothing was inserted.
        QVERIFY(!::mentionQuery(inserted) || !text.contains(u'@'));
    }
};

QTEST_GUILESS_MAIN(MentionsTest)
#include "mentionstest.moc"
