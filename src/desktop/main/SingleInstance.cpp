/*
 * Carries the files of a later start to the running program over a QLocalSocket named FName.
 * HandOver is the sending side: it connects, writes each file name as a UTF-8 line followed by an
 * empty line, and waits for a reply that begins with Answer. Listen is the receiving side: it
 * refuses when a server already answers, otherwise takes the name and routes every connection to
 * Read. Read gathers bytes per socket until the empty line, replies, disconnects and emits
 * FilesReceived.
 */
#include "desktop/main/SingleInstance.h"
#include "core/config/UserStore.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace vx {

namespace {
const QByteArray Answer("ok\n");
// Dynamic property on each accepted socket holding the bytes read so far, so a message split over
// several readyRead signals is put back together.
const char* const BufferProperty = "vxReceived";
} // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent) : QObject(parent), FName(name) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultName()
{
    QString store = TUserStore::StoreFile();
    if (store.isEmpty())
        store = QDir::homePath();
    const QByteArray hash = QCryptographicHash::hash(QFileInfo(store).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    // The name follows the store's absolute path, so each store gets its own name; only the first
    // 16 hex digits of the SHA-1 follow the prefix.
    return QStringLiteral("valtrix-") + QString::fromLatin1(hash.toHex().left(16));
}

QStringList TSingleInstance::DocumentFiles(const QStringList& args)
{
    QStringList files;
    for (const QString& a : args) {
        const QFileInfo info(a);
        if (!a.isEmpty() && info.isFile())
            files << info.absoluteFilePath();
    }
    return files;
}

bool TSingleInstance::HandOver(const QStringList& files, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(FName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString& f : files)
        message += f.toUtf8() + '\n';
    // The empty line ends the list; with no files the message is this newline alone, which Read
    // takes as an empty list.
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    return reply.startsWith(Answer);
}

bool TSingleInstance::Listen()
{
    if (FServer)
        return true;
    // Asked first: listening with access options replaces a socket of the same name even
    // while its program runs.
    {
        QLocalSocket probe;
        probe.connectToServer(FName);
        if (probe.waitForConnected(500))
            return false;
    }
    auto server = new QLocalServer(this);
    // Only the same user may hand files over.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a program that did not end normally answers nobody.
    if (!server->listen(FName) && !(QLocalServer::removeServer(FName) && server->listen(FName))) {
        delete server;
        return false;
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
            // Read runs once at once, since data may have come before readyRead was connected.
            Read(socket);
        }
    });
    return true;
}

void TSingleInstance::Read(QLocalSocket* socket)
{
    QByteArray received = socket->property(BufferProperty).toByteArray() + socket->readAll();
    // A message that begins with the newline is an empty list (end 0); otherwise it ends at the
    // first blank line. For "a\nb\n\n" end is 3, and splitting "a\nb" gives a and b.
    const qsizetype end = received.startsWith('\n') ? 0 : received.indexOf("\n\n");
    if (end < 0) {
        socket->setProperty(BufferProperty, received);
        return;
    }
    socket->setProperty(BufferProperty, QByteArray());
    QStringList files;
    for (const QByteArray& line : received.left(end).split('\n'))
        if (!line.isEmpty())
            files << QString::fromUtf8(line);
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT FilesReceived(files);
}

} // namespace vx
