/*
 * Builds and runs the dialog for one of three export kinds, then hands the user's values to the
 * core export. The constructor lays out one shared form; the VBH kind gets a different row order
 * plus comment and upload rows. Execute clears the last result, loads values through
 * LoadExportValues into the widgets via SetValues, runs the modal loop, and on OK reads them back
 * with Values and passes them to RunExport. Editing the firm code or the number rewrites the file
 * name through ExportFileName, and accept will not close while CheckExportFileName rejects the
 * trimmed name. InstallDesktopExport registers the desktop file opener and the progress-dialog
 * upload runner with the core.
 */
#include "desktop/export/ExportDlg.h"
#include "core/export/FtpUpload.h"
#include "desktop/common/DateEdit.h"
#include "desktop/common/NumEdit.h"
#include "desktop/export/UploadProgressDlg.h"
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace vx {

namespace {

// VBH breaks out of the switch and so gets the XML caption after it; a value outside the three
// named cases gets the same caption.
QString CaptionOf(TExportKind kind)
{
    switch (kind) {
    case TExportKind::TBM:
        return QStringLiteral("Экспорт \"ТБМ Навигатор\"");
    case TExportKind::Vorne:
        return QStringLiteral("Экспорт \"Ворне Бела\"");
    case TExportKind::VBH:
        break;
    }
    return QStringLiteral("Экспорт XML");
}

} // namespace

TExportDlg::TExportDlg(TExportKind kind, QWidget* parent) : QDialog(parent), FKind(kind)
{
    // This flag decides the object name, the row order and which optional widgets exist.
    const bool xml = kind == TExportKind::VBH;
    setObjectName(xml ? QStringLiteral("ZNExpVBHDlg")
                      : kind == TExportKind::TBM ? QStringLiteral("ZNExpTBMDlg") : QStringLiteral("ZNExpVorneDlg"));
    setWindowTitle(CaptionOf(kind));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FirmIDEdit = new QLineEdit(this);
    FirmNameEdit = new QLineEdit(this);
    OrderNoEdit = new TNumEdit(this, nsInteger, 4, 0);
    // The field is six digit advances wide plus 16 pixels of room for the frame.
    OrderNoEdit->setMaximumWidth(OrderNoEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    OrderNameEdit = new QLineEdit(this);
    OrderDateEdit = new TDateEdit(this);
    FileNameEdit = new QLineEdit(this);
    // A full path of the export directory stays readable.
    FileNameEdit->setMinimumWidth(FileNameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("Шифр фирмы"), FirmIDEdit);
    form->addRow(QStringLiteral("Наименование фирмы"), FirmNameEdit);
    form->addRow(QStringLiteral("Номер заявки"), OrderNoEdit);
    // Only the XML kind creates OrderCommentEdit, so it stays null for TBM and Vorne; SetValues
    // and Values test it for that reason.
    if (xml) {
        form->addRow(QStringLiteral("Дата"), OrderDateEdit);
        form->addRow(QStringLiteral("Список заказов"), OrderNameEdit);
        OrderCommentEdit = new QLineEdit(this);
        form->addRow(QStringLiteral("Комментарии"), OrderCommentEdit);
    } else {
        form->addRow(QStringLiteral("Наименование заявки"), OrderNameEdit);
        form->addRow(QStringLiteral("Дата"), OrderDateEdit);
    }
    form->addRow(QStringLiteral("Файл экспорта"), FileNameEdit);
    // The upload check also exists only for XML; when it is null, Values reports Upload as false.
    if (xml) {
        UploadFTPCheck = new QCheckBox(QStringLiteral("Загружать файл экспорта на FTP"), this);
        form->addRow(QString(), UploadFTPCheck);
    }

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Accepted goes to this class's accept override rather than QDialog's, so the file name check
    // runs before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TExportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Filling the dialog sets the file name last, after these have fired.
    connect(FirmIDEdit, &QLineEdit::textChanged, this, &TExportDlg::FirmIDEditChange);
    connect(OrderNoEdit, &QLineEdit::textChanged, this, &TExportDlg::OrderNoEditChange);
}

void TExportDlg::SetValues(const TExportValues& v)
{
    FirmIDEdit->setText(v.FirmID);
    FirmNameEdit->setText(v.FirmName);
    OrderNoEdit->SetAsInteger(v.OrderNo);
    OrderNameEdit->setText(v.OrderName);
    // The stored date is split: the picker gets the day and FOrderTime keeps the time, which
    // Values joins back.
    const QDateTime when = v.OrderDate.toQDateTime();
    OrderDateEdit->setDate(when.date());
    FOrderTime = when.time();
    if (OrderCommentEdit)
        OrderCommentEdit->setText(v.Comment);
    FileNameEdit->setText(v.FileName);
    if (UploadFTPCheck)
        UploadFTPCheck->setChecked(v.Upload);
}

TExportValues TExportDlg::Values() const
{
    TExportValues v;
    v.FirmID = FirmIDEdit->text();
    v.FirmName = FirmNameEdit->text();
    v.OrderNo = OrderNoEdit->AsInteger();
    v.OrderName = OrderNameEdit->text();
    // The picked day is rejoined with the kept time, so a stored 10:30 on one day moved to another
    // day still reads 10:30.
    v.OrderDate = TDateTime::FromQDateTime(QDateTime(OrderDateEdit->date(), FOrderTime));
    if (OrderCommentEdit)
        v.Comment = OrderCommentEdit->text();
    // The name is trimmed the same way accept trims it before checking, so the checked name and
    // the exported name agree.
    v.FileName = FileNameEdit->text().trimmed();
    v.Upload = UploadFTPCheck && UploadFTPCheck->isChecked();
    return v;
}

// Both handlers rebuild the name from the current firm code and number, so a hand-edited file name
// is replaced on the next change to either field.
void TExportDlg::FirmIDEditChange()
{
    FileNameEdit->setText(ExportFileName(FKind, FirmIDEdit->text(), OrderNoEdit->AsInteger()));
}

void TExportDlg::OrderNoEditChange()
{
    FileNameEdit->setText(ExportFileName(FKind, FirmIDEdit->text(), OrderNoEdit->AsInteger()));
}

void TExportDlg::accept()
{
    // A name the disk refuses keeps the dialog open, and the number is not used up.
    if (!CheckExportFileName(FileNameEdit->text().trimmed())) {
        // Focus goes back to the file name so the user can correct it straight away.
        FileNameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

bool TExportDlg::Execute(const TExportDocument& document)
{
    // The result is cleared first, so an invalid document or a Cancel leaves LastResult at its
    // default value.
    FResult = {};
    if (!document.IsValid())
        return false;
    SetValues(LoadExportValues(FKind, document));
    if (exec() != QDialog::Accepted)
        return false;
    // The export runs only after OK, with the values read after the dialog closed; Execute returns
    // true even if the export itself failed, and that outcome is kept in FResult.
    FResult = RunExport(FKind, document, Values());
    return true;
}

bool ExecuteExportDialog(QWidget* parent, TExportKind kind, const TExportDocument& document)
{
    // The dialog is owned here and destroyed when the function returns, after Execute has
    // finished.
    std::unique_ptr<TExportDlg> dialog;
    switch (kind) {
    case TExportKind::TBM:
        dialog = std::make_unique<TZNExpTBMDlg>(parent);
        break;
    case TExportKind::Vorne:
        dialog = std::make_unique<TZNExpVorneDlg>(parent);
        break;
    case TExportKind::VBH:
        dialog = std::make_unique<TZNExpVBHDlg>(parent);
        break;
    }
    return dialog->Execute(document);
}

void InstallDesktopExport()
{
    // The exported file is opened through a local-file URL, which the desktop hands to the program
    // registered for that file type.
    SetExportFileOpener([](const QString& fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); });
    // Every upload the core starts then goes through the progress dialog.
    SetFtpTransferRunner(&RunUploadWithProgress);
}

} // namespace vx
