#pragma once
#include "core/export/FtpUpload.h"
#include <QDialog>
#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vx {

// The upload's progress: the file, the bytes sent of the file's size and a Cancel. The
// transfer runs on a thread of its own while the dialog keeps the program responsive; Cancel
// (or closing the window) asks the transfer to stop and waits until it has. Once every byte is
// sent the transfer only finishes, and Cancel is disabled.
class TUploadProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUploadProgressDlg(const QString& fileName, QWidget* parent = nullptr);

    // Runs the transfer and passes on what it raised.
    void Run(const TFtpTransfer& transfer);

    QLabel* TextLab;
    QProgressBar* ProgressBar;
    QLabel* BytesLab;
    QPushButton* CancelBtn;

public Q_SLOTS:
    void reject() override;

private:
    void UpdateProgress();

    std::atomic<qint64> FSent{0};
    std::atomic<qint64> FTotal{-1};
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FDone{false};
    QTimer* FTimer;
};

// The transfer runner of the desktop application: the progress dialog over the active window.
void RunUploadWithProgress(const QString& fileName, const TFtpTransfer& transfer);

} // namespace vx
