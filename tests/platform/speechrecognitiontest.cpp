/*
 * Checks two independent questions: whether a complete speech model exists for a locale, and
 * whether recognition is authorized. For the first, writeModel() fills a temporary folder, with
 * single files left out or a French model added, and a SpeechRecognition object is built on that
 * root. For the second, AnsweringSpeech replaces the permission request with a fixed status, and
 * speechAuthorized() must turn it into yes or no. The coroutines are run to their end with
 * Coro::waitFor(), so the tests themselves stay synchronous.
 */
#include "platform/speechrecognition.h"

#include "model/environment.h"
#include "testlib/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Status = SpeechRecognition::AuthorizationStatus;

namespace {

// Writes the files of a model folder under `root`, leaving out those named in `missing`.
void writeModel(const QString& root, const QString& language, const QStringList& missing = {})
{
    const QString folder = root + u'/' + language;
    // The language name is used twice: root/en-us holds the language model and the dictionary, and
    // root/en-us/en-us holds the acoustic files. Both levels must exist first, as QFile creates no
    // folders.
    QDir().mkpath(folder + u'/' + language);
    const QStringList files{
        language + u"/mdef"_s, language + u"/means"_s, language + u".lm.bin"_s, u"cmudict-"_s + language + u".dict"_s};
    for (const QString& file : files) {
        if (missing.contains(file))
            continue;
        QFile out(folder + u'/' + file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The content is a mere filler. Rows that expect an available model pass with it, so
        // availability rests on the files being there, not on what they contain.
        out.write("model");
    }
}

// A recogniser whose permission answer the test chooses.
class AnsweringSpeech : public SpeechRecognition
{
public:
    explicit AnsweringSpeech(Status status)
        : m_status(status)
    { }
    // Overrides the virtual request that speechAuthorized() goes through, so the status given to
    // the constructor decides its result.
    QCoro::Task<Status> requestAuthorization() override { co_return m_status; }

private:
    Status m_status;
};

} // namespace

// Lets the status be a column type in the test tables; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(SpeechRecognition::AuthorizationStatus)

class SpeechRecognitionTest : public QObject
{
    Q_OBJECT

private:
    // Kept as a member because the pin has to outlast initTestCase(); a local one would end there,
    // before the first test.
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void availability_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("frenchModelInstalled");
        QTest::addColumn<bool>("available");
        QTest::newRow("English, complete model") << u"en-US"_s << QStringList() << false << true;
        QTest::newRow("English, Qt's spelling") << u"en_US"_s << QStringList() << false << true;
        // The other acoustic file, means, is still written, so a single absent file is enough to
        // make the model unusable.
        QTest::newRow("English, no acoustic model") << u"en-US"_s << QStringList{u"en-us/mdef"_s} << false << false;
        QTest::newRow("English, no language model") << u"en-US"_s << QStringList{u"en-us.lm.bin"_s} << false << false;
        QTest::newRow("English, no dictionary") << u"en-US"_s << QStringList{u"cmudict-en-us.dict"_s} << false << false;
        QTest::newRow("French") << u"fr-FR"_s << QStringList() << false << false;
        // A full set of files lies in fr-fr, yet the answer stays no: the locale itself must be
        // supported, not just present on disk.
        QTest::newRow("French, even with a model in place") << u"fr-FR"_s << QStringList() << true << false;
        // The complete en-us model is in place for this row too, and it does not stand in for
        // another kind of English.
        QTest::newRow("British English") << u"en-GB"_s << QStringList() << false << false;
    }

    void availability()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, missing);
        QFETCH(bool, frenchModelInstalled);
        QFETCH(bool, available);
        QTemporaryDir root;
        writeModel(root.path(), u"en-us"_s, missing);
        if (frenchModelInstalled)
            writeModel(root.path(), u"fr-fr"_s);

        const SpeechRecognition speech(root.path());
        QCOMPARE(speech.isAvailable(locale), available);
        if (available) {
            // The first path is the folder of acoustic files, the other two are single files.
            const SpeechRecognition::Model expected{root.filePath(u"en-us/en-us"_s),
                root.filePath(u"en-us/en-us.lm.bin"_s), root.filePath(u"en-us/cmudict-en-us.dict"_s)};
            QCOMPARE(speech.model(locale), std::optional(expected));
        }
    }

    // The packaged model (scripts/bootstrap installs pocketsphinx-en-us) is where the default looks.
    void findsThePackagedEnglishModel()
    {
        const SpeechRecognition speech;
        QVERIFY(speech.isAvailable(u"en-US"));
        QVERIFY(!speech.isAvailable(u"fr-FR"));
    }

    void authorizedWithoutAnyModel()
    {
        // The folder has no model at all and permission is still granted, so callers must ask
        // isAvailable() separately.
        QTemporaryDir empty;
        SpeechRecognition speech(empty.path());
        QCOMPARE(Coro::waitFor(speech.requestAuthorization()), Status::Authorized);
        QVERIFY(Coro::waitFor(speech.speechAuthorized()));
    }

    void speechAuthorizedOnlyForTheAuthorizedStatus_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("authorized");
        QTest::newRow("not determined") << Status::NotDetermined << false;
        QTest::newRow("denied") << Status::Denied << false;
        QTest::newRow("restricted") << Status::Restricted << false;
        QTest::newRow("authorized") << Status::Authorized << true;
    }

    void speechAuthorizedOnlyForTheAuthorizedStatus()
    {
        QFETCH(Status, status);
        QFETCH(bool, authorized);
        AnsweringSpeech speech(status);
        QCOMPARE(Coro::waitFor(speech.speechAuthorized()), authorized);
    }
};

QTEST_GUILESS_MAIN(SpeechRecognitionTest)
#include "speechrecognitiontest.moc"
