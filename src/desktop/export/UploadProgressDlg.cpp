/*
 * Runs an FTP transfer on a worker thread while a modal dialog shows its progress. The transfer's
 * progress callback stores bytes sent and the total in atomics, and its return value tells the
 * transfer whether to go on, depending on FCancelled. A 50 ms timer on the GUI thread reads those
 * atomics to update the bar and the label, and closes the dialog once the worker sets FDone.
 * Cancel only raises the flag, and an exception thrown by the transfer is passed back to the
 * caller after the worker is joined.
 */
#include "desktop/export/UploadProgressDlg.h"
#include "core/foundation/Formats.h"
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace vx {

namespace {

// Byte counts are shown through FormatNumber with no decimals.
QString Bytes(qint64 n)
{
    return FormatNumber(double(n), 0);
}

} // namespace

TUploadProgressDlg::TUploadProgressDlg(const QString& fileName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UploadProgressDlg"));
    setWindowTitle(QStringLiteral("Отправка на сервер FTP"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // There is no close button, and reject refuses to close the dialog while the transfer runs, so
    // Esc does not close it either.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setModal(true);
    TextLab = new QLabel(QStringLiteral("Отправка файла %1 на сервер...").arg(QFileInfo(fileName).fileName()), this);
    ProgressBar = new QProgressBar(this);
    // A range of 0 to 1000 gives the bar a resolution of a tenth of a percent.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setValue(0);
    ProgressBar->setMinimumWidth(360);
    BytesLab = new QLabel(QStringLiteral("Соединение с сервером..."), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &TUploadProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextLab);
    layout->addWidget(ProgressBar);
    layout->addWidget(BytesLab);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FTimer = new QTimer(this);
    FTimer->setInterval(50);
    connect(FTimer, &QTimer::timeout, this, &TUploadProgressDlg::UpdateProgress);
}

void TUploadProgressDlg::reject()
{
    // The dialog closes when the transfer has stopped, not before.
    if (FDone || FCancelled || !CancelBtn->isEnabled())
        return;
    FCancelled = true;
    CancelBtn->setEnabled(false);
    BytesLab->setText(QStringLiteral("Отмена передачи..."));
}

void TUploadProgressDlg::UpdateProgress()
{
    if (FDone) {
        FTimer->stop();
        done(QDialog::Accepted);
        return;
    }
    const qint64 total = FTotal;
    const qint64 sent = FSent;
    // A negative total means the transfer has not reported yet (FTotal starts at -1), so the
    // connecting text stays; once the user cancels, the cancelling text stays.
    if (total < 0 || FCancelled)
        return;
    // The multiplication comes before the division so the value is not lost to rounding: 512 of
    // 2048 bytes gives 250, a quarter of the bar; a total of zero shows 0.
    ProgressBar->setValue(total > 0 ? int(sent * 1000 / total) : 0);
    // Once every byte is sent, only the finish remains, so Cancel is disabled.
    if (total > 0 && sent >= total) {
        CancelBtn->setEnabled(false);
        BytesLab->setText(QStringLiteral("Завершение передачи..."));
    } else {
        BytesLab->setText(QStringLiteral("Передано %1 из %2 байт").arg(Bytes(sent), Bytes(total)));
    }
}

void TUploadProgressDlg::Run(const TFtpTransfer& transfer)
{
    std::exception_ptr failure;
    // The callback runs on the worker thread and touches only atomics; returning false asks the
    // transfer to stop.
    const TFtpProgress progress = [this](qint64 sent, qint64 total) {
        FSent = sent;
        FTotal = total;
        return !FCancelled;
    };
    // The worker refers to failure, progress and transfer by reference; the join below keeps all
    // three alive for as long as the thread uses them.
    std::thread worker([&] {
        try {
            transfer(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // FDone is set last, after any exception has been stored, so by the time the timer closes
        // the dialog, failure is final.
        FDone = true;
    });
    FTimer->start();
    exec();
    worker.join();   // exec ends only once the worker is done
    FTimer->stop();
    // The transfer's exception is rethrown on the caller's thread, as if the transfer had run
    // there.
    if (failure)
        std::rethrow_exception(failure);
}

void RunUploadWithProgress(const QString& fileName, const TFtpTransfer& transfer)
{
    // The dialog goes over whichever modal dialog is open, otherwise over the active window; if
    // neither exists, parent stays null.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    TUploadProgressDlg dialog(fileName, parent);
    dialog.Run(transfer);
}

} // namespace vx
