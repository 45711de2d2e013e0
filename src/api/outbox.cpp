#include "outbox.h"

#include "api/apiclient.h"
#include "api/apierror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

using namespace Qt::StringLiterals;

Outbox::Outbox(QString folder)
    : m_folder(std::move(folder))
{ }

QString Outbox::rejectedFolder() const
{
    return m_folder + "/Rejected"_L1;
}

bool Outbox::enqueue(const AppGroup::PendingCapture& capture) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".json"_L1;
    const QByteArray bytes = JsonCodec::serialize(capture.toJson());
    // A reader, in this or another program, sees the whole file or none of it.
    QSaveFile file(m_folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QCoro::Task<void> Outbox::drain(Poster post) const
{
    const QDir dir(m_folder);
    if (!dir.exists())
        co_return;
    // One listing: a file that arrives while this drain runs waits for the next one.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != "json"_L1)
            continue;
        const QString path = entry.absoluteFilePath();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QFile::remove(path);
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();

        AppGroup::PendingCapture capture;
        try {
            capture = JsonCodec::decodeDocument<AppGroup::PendingCapture>(bytes);
        } catch (const DecodeError&) {
            // It can never be sent.
            QFile::remove(path);
            continue;
        }

        PostOutcome outcome = PostOutcome::Failed;
        try {
            // Tasks are kept in locals: g++ 12 mishandles temporaries inside co_await expressions.
            auto posting = post(capture.captureBody());
            outcome = co_await std::move(posting);
        } catch (...) {
            outcome = PostOutcome::Failed;
        }

        switch (outcome) {
        case PostOutcome::Accepted:
            QFile::remove(path);
            break;
        case PostOutcome::Refused:
            moveAside(path, entry.fileName());
            break;
        case PostOutcome::Failed:
            co_return;
        }
    }
}

void Outbox::moveAside(const QString& path, const QString& fileName) const
{
    const QString target = rejectedFolder();
    QDir().mkpath(target);
    if (QFile::rename(path, target + u'/' + fileName))
        return;
    // A file of that name is already there: keep both.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'-' + fileName;
    if (QFile::rename(path, target + u'/' + unique))
        return;
    // It cannot be kept; sending it again would only be refused again and hold back the rest.
    QFile::remove(path);
}

bool Outbox::isPermanentRefusal(qint64 status)
{
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

QCoro::Task<Outbox::PostOutcome> Outbox::postCapture(APIClient client, JSONObject body)
{
    try {
        auto sending = client.sendCapture(std::move(body));
        co_await std::move(sending);
        co_return PostOutcome::Accepted;
    } catch (const DecodeError&) {
        // The answer was 2xx, so the server made the task; the pull brings it in. Keeping the file
        // would post the same capture again at every sync.
        co_return PostOutcome::Accepted;
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::Server && isPermanentRefusal(error.status()))
            co_return PostOutcome::Refused;
        co_return PostOutcome::Failed;
    } catch (...) {
        co_return PostOutcome::Failed;
    }
}
