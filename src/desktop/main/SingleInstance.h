#pragma once
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vx {

// One running program per user: a later start with files hands them over through a local
// socket and ends, and the running one opens them where the user already works.
//
// The exchange: the absolute file names as UTF-8 lines and an empty line; the running program
// answers "ok" once it has them.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    explicit TSingleInstance(const QString& name = DefaultName(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Per user store of options, so that tests and demonstrations with a store of their own
    // never meet the user's program.
    static QString DefaultName();
    // The arguments that name existing files, made absolute (switches and the rest stay out).
    static QStringList DocumentFiles(const QStringList& args);

    // Gives the files to the running program; true when it took them.
    bool HandOver(const QStringList& files, int timeoutMs = 5000) const;
    // Takes the files of later starts from now on; false when another program answers already
    // or the name cannot be used (this one then simply runs on its own).
    bool Listen();
    const QString& Name() const { return FName; }

Q_SIGNALS:
    void FilesReceived(const QStringList& files);

private:
    void Read(QLocalSocket* socket);

    QString FName;
    QLocalServer* FServer = nullptr;
};

} // namespace vx
