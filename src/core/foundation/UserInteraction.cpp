/*
 * Routes the core's messages and questions to one process-wide implementation: UI() returns the
 * one installed by SetUI or TScopedUI, or else a console one that writes to standard error. The
 * scripted implementation logs every message with its kind and pops answers from per-kind queues,
 * falling back to defaults when a queue is empty. The console implementation prints each message
 * behind a prefix that names the answer it gives, and it answers from its AnswerYes flag.
 */
#include "core/foundation/UserInteraction.h"
#include "core/foundation/Error.h"
#include <cstdio>

namespace vx {

namespace {
// Not owned; null makes UI() fall back to the console implementation.
TUserInteraction* Installed = nullptr;

TConsoleInteraction& Console()
{
    // Created on first use, which happens only when nothing is installed.
    static TConsoleInteraction console;
    return console;
}

void Print(const char* prefix, const QString& text)
{
    QByteArray t = text.toUtf8();
    // Windows line breaks, such as the one ErrorDetailText inserts, become single newlines so the
    // console shows no stray carriage returns.
    t.replace("\r\n", "\n");
    std::fprintf(stderr, "%s%s\n", prefix, t.constData());
    std::fflush(stderr);
}
} // namespace

QString ExceptionText(const std::exception& e)
{
    // The program's own errors give their message(); any other exception's what() is read as
    // UTF-8.
    if (auto* v = dynamic_cast<const EValtrixError*>(&e))
        return v->message();
    return QString::fromUtf8(e.what());
}

TUserInteraction& UI()
{
    return Installed ? *Installed : Console();
}

void SetUI(TUserInteraction* ui)
{
    Installed = ui;
}

// Saves the raw pointer rather than UI(), so a scope opened over the console fallback restores
// nullptr; nested scopes restore correctly only when they close in reverse order.
TScopedUI::TScopedUI(TUserInteraction* ui) : Previous(Installed)
{
    Installed = ui;
}

TScopedUI::~TScopedUI()
{
    Installed = Previous;
}

QString ErrorDetailText(const QString& text, const QString& detail)
{
    return text + QStringLiteral("\r\n[") + detail + QLatin1Char(']');
}

void TScriptedInteraction::add(TMessageKind kind, const QString& text)
{
    Shown.append({kind, text});
    if (Echo)
        Echo(Shown.last());
}

bool TScriptedInteraction::Confirm(const QString& text)
{
    add(TMessageKind::Confirm, text);
    // Confirm and ConfirmAbort both draw from the one ConfirmAnswers queue, front first.
    return ConfirmAnswers.isEmpty() ? DefaultConfirm : ConfirmAnswers.takeFirst();
}

bool TScriptedInteraction::ConfirmAbort(const QString& text)
{
    add(TMessageKind::ConfirmAbort, text);
    return ConfirmAnswers.isEmpty() ? DefaultConfirm : ConfirmAnswers.takeFirst();
}

void TScriptedInteraction::ShowErrorDetail(const QString& text, const QString& detail)
{
    add(TMessageKind::ErrorDetail, ErrorDetailText(text, detail));
}

int TScriptedInteraction::AskTwoButtons(const QString& text, const QString&, const QString&, const QString&)
{
    add(TMessageKind::TwoButtons, text);
    return TwoButtonAnswers.isEmpty() ? DefaultTwoButtons : TwoButtonAnswers.takeFirst();
}

int TScriptedInteraction::ChooseAlternative(const QString& prompt, const QString&, const QList<TChoiceRow>&)
{
    add(TMessageKind::Choice, prompt);
    // An empty queue answers 0, the first row, not the interface's -1.
    return ChoiceAnswers.isEmpty() ? 0 : ChoiceAnswers.takeFirst();
}

bool TScriptedInteraction::InputQuery(const QString&, const QString& prompt, QString& value)
{
    add(TMessageKind::Input, prompt);
    // Cancel leaves value untouched, as the interface requires.
    if (InputAnswers.isEmpty())
        return false;
    value = InputAnswers.takeFirst();
    return true;
}

int TScriptedInteraction::count(TMessageKind kind) const
{
    int n = 0;
    for (const auto& m : Shown)
        n += m.Kind == kind;
    return n;
}

QStringList TScriptedInteraction::texts() const
{
    QStringList out;
    for (const auto& m : Shown)
        out << m.Text;
    return out;
}

void TConsoleInteraction::ShowWarning(const QString& text) { Print("Предупреждение: ", text); }
void TConsoleInteraction::ShowError(const QString& text) { Print("Ошибка: ", text); }
void TConsoleInteraction::ShowInfo(const QString& text) { Print("", text); }
void TConsoleInteraction::ShowMessage(const QString& text) { Print("", text); }

bool TConsoleInteraction::Confirm(const QString& text)
{
    // The prefix names the answer given, so the output shows what the run decided.
    Print(AnswerYes ? "Вопрос (ответ: OK): " : "Вопрос (ответ: Отмена): ", text);
    return AnswerYes;
}

bool TConsoleInteraction::ConfirmAbort(const QString& text)
{
    Print(AnswerYes ? "Вопрос (ответ: OK): " : "Вопрос (ответ: Прервать): ", text);
    return AnswerYes;
}

void TConsoleInteraction::ShowErrorDetail(const QString& text, const QString& detail)
{
    Print("Ошибка: ", ErrorDetailText(text, detail));
}

int TConsoleInteraction::AskTwoButtons(const QString& text, const QString& b1, const QString&, const QString&)
{
    Print(AnswerYes ? "Вопрос (ответ: первая кнопка): " : "Вопрос (без ответа): ", text);
    // With AnswerYes the first button is chosen; otherwise the answer is 0, as though the box were
    // closed.
    return AnswerYes ? 1 : 0;
}

int TConsoleInteraction::ChooseAlternative(const QString& prompt, const QString& title,
                                           const QList<TChoiceRow>& rows)
{
    QString text = title + QStringLiteral(": ") + prompt;
    // Prints each row on its own line with its texts joined by " | ", marking the first row "* "
    // because 0 is the answer.
    for (int i = 0; i < rows.size(); ++i)
        text += QStringLiteral("\n%1%2").arg(i == 0 ? QStringLiteral("* ") : QStringLiteral("  "),
                                             rows[i].Texts.join(QStringLiteral(" | ")));
    Print("Выбор (первая строка): ", text);
    return 0;
}

} // namespace vx
