/*
 * A modal dialog for one item: a line edit for the article with a button that opens the catalog
 * picker, numeric edits for count, length and side number, and a comment line. Execute fills the
 * widgets from its arguments and runs the dialog; the accessors read the widgets back afterwards.
 * ExecuteChangeFurn ties the two together and writes to its references only on OK.
 */
#include "desktop/orders/ChangeFurnDlg.h"
#include "core/db/DM.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/SelectArticleDlg.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

TChangeFurnDlg::TChangeFurnDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeFurnDlg"));
    setWindowTitle(QStringLiteral("Изменить"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ArticleEdit = new QLineEdit(this);
    ArticleEdit->setObjectName(QStringLiteral("ArticleEdit"));
    ArticleButton = new QToolButton(this);
    ArticleButton->setObjectName(QStringLiteral("ArticleButton"));
    ArticleButton->setText(QStringLiteral("..."));
    // NoFocus keeps the button out of the tab chain, so Tab goes from the article straight to the
    // count.
    ArticleButton->setFocusPolicy(Qt::NoFocus);
    NumEdit = new TNumEdit(this, nsInteger, 5, 0);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    LenEdit = new TNumEdit(this, nsFloat, 5, 2);
    LenEdit->setObjectName(QStringLiteral("LenEdit"));
    CommentEdit = new QLineEdit(this);
    CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
    SideNoEdit = new TNumEdit(this, nsInteger, 5, 0);
    SideNoEdit->setObjectName(QStringLiteral("SideNoEdit"));
    // Caps the three numeric edits at about twelve average characters plus 12 pixels, so the form
    // does not stretch them to the dialog's width.
    for (TNumEdit* e : {NumEdit, LenEdit, SideNoEdit})
        e->setMaximumWidth(fontMetrics().averageCharWidth() * 12 + 12);

    auto* article = new QHBoxLayout;
    article->setSpacing(2);
    article->addWidget(ArticleEdit, 1);
    article->addWidget(ArticleButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Артикул"), article);
    form->addRow(QStringLiteral("Количество"), NumEdit);
    form->addRow(QStringLiteral("L, мм"), LenEdit);
    form->addRow(QStringLiteral("Комментарий"), CommentEdit);
    form->addRow(QStringLiteral("Сторона №"), SideNoEdit);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, Enter in any line edit accepts the dialog.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ArticleButton, &QToolButton::clicked, this, &TChangeFurnDlg::ArticleEditCustomDlg);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    // 420 pixels wide and just as tall as the layout needs.
    resize(420, sizeHint().height());
}

bool TChangeFurnDlg::Execute(const QString& article, int sideNo, const QString& comment, double length, int count)
{
    ArticleEdit->setText(article);
    SideNoEdit->SetAsInteger(sideNo);
    CommentEdit->setText(comment);
    LenEdit->SetAsFloat(length);
    NumEdit->SetAsInteger(count);
    ArticleEdit->setFocus();
    // exec runs a local event loop; the widgets still hold the entered values after it returns,
    // and the accessors read them from there.
    return exec() == QDialog::Accepted;
}

QString TChangeFurnDlg::Article() const
{
    return ArticleEdit->text();
}

int TChangeFurnDlg::Count() const
{
    return NumEdit->AsInteger();
}

double TChangeFurnDlg::Length() const
{
    return LenEdit->AsFloat();
}

QString TChangeFurnDlg::Comment() const
{
    return CommentEdit->text();
}

int TChangeFurnDlg::SideNo() const
{
    return SideNoEdit->AsInteger();
}

void TChangeFurnDlg::ArticleEditCustomDlg()
{
    QVariant chosen;
    // The picker runs on the catalog table with ID as key; only an accepted choice replaces the
    // article text, and Cancel leaves what was typed.
    if (ExecuteSelectArticle(this, DM().T_Catalog, QStringLiteral("ID"), QString(), 0, 0, nullptr, QString(),
                             QStringLiteral("ID"), {QStringLiteral("ID"), QStringLiteral("Name")}, &chosen))
        ArticleEdit->setText(chosen.toString());
}

bool ExecuteChangeFurn(QWidget* parent, QString& article, int& sideNo, QString& comment, double& length, int& count,
                       const QString& caption)
{
    // Without a parent the shared dialog parent is used.
    TChangeFurnDlg dialog(parent ? parent : DialogParent());
    dialog.setWindowTitle(caption);
    // On Cancel every reference keeps the caller's value.
    if (!dialog.Execute(article, sideNo, comment, length, count))
        return false;
    article = dialog.Article();
    sideNo = dialog.SideNo();
    comment = dialog.Comment();
    length = dialog.Length();
    count = dialog.Count();
    return true;
}

} // namespace vx
