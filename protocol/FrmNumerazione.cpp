/*
 * Builds and runs a small modal dialog that asks for the first number of a batch, together with
 * its series and year. ChiediProtocolloIniziale drives it: it fills in the place, has Controlla
 * propose a number, shows the dialog and reads the answer back. Proposals go through proponi,
 * which asks the counter without storing anything, so the counter cursor must already be open.
 * Leaving a box runs its check through eventFilter, and a new series or year goes into the
 * ModDatiAgg globals and brings a new proposal.
 */
#include "protocol/FrmNumerazione.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/ModDatiAgg.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace
{

// Position and size are given in twips and converted here. The widget is a child of genitore, so
// Qt deletes it with the form; a null name leaves the object name unset.
template <class W> W *crea(QWidget *genitore, const char *nome, int x, int y, int l, int a)
{
    auto *w = new W(genitore);
    if (nome)
        w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(l), ui::toPixels(a));
    return w;
}

} // namespace

FrmNumerazione::FrmNumerazione() : ui::Form(ui::FormKind::Dialog)
{
    // Wider than the old form's 4380 twips, so that the Italian texts fit.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ui::toPixels(5160), ui::toPixels(1665));

    // The form's picture, behind the explanatory text.
    auto *icona = crea<QLabel>(this, nullptr, 120, 60, 480, 480);
    icona->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    Label1 = crea<QLabel>(this, "Label1", 960, 60, 4080, 645);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = crea<QLabel>(this, "Label2", 60, 840, 2430, 240);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MskNrProtocollo = crea<QLineEdit>(this, "MskNrProtocollo", 2565, 765, 1335, 315);
    // Empty text passes too, so the box can be cleared before another number is typed.
    MskNrProtocollo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), MskNrProtocollo));
    Line2 = crea<QLabel>(this, "Line2", 3900, 765, 165, 315);
    TxtSerie = crea<QLineEdit>(this, "TxtSerie", 4065, 765, 255, 315);
    TxtSerie->setMaxLength(1);
    Line5 = crea<QLabel>(this, "Line5", 4320, 765, 165, 315);
    for (QLabel *linea : {Line2, Line5}) {
        linea->setText(QStringLiteral("/"));
        linea->setAlignment(Qt::AlignCenter);
    }
    MskAnno = crea<QLineEdit>(this, "MskAnno", 4485, 765, 555, 315);
    // In a Qt mask 0 is an optional digit, so the year can be left short or empty and
    // MskAnno_LostFocus has to check it.
    MskAnno->setInputMask(QStringLiteral("0000;_"));
    CmdConferma = crea<QPushButton>(this, "CmdConferma", 120, 1230, 2400, 375);
    CmdAnnulla = crea<QPushButton>(this, "CmdAnnulla", 2640, 1230, 2400, 375);
    CmdConferma->setDefault(true);
    setTabOrder(MskNrProtocollo, TxtSerie);
    setTabOrder(TxtSerie, MskAnno);
    setTabOrder(MskAnno, CmdConferma);
    setTabOrder(CmdConferma, CmdAnnulla);

    for (QLineEdit *casella : {MskNrProtocollo, TxtSerie, MskAnno})
        casella->installEventFilter(this);
    connect(CmdConferma, &QPushButton::clicked, this, &FrmNumerazione::CmdConferma_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmNumerazione::CmdAnnulla_Click);
    new TastiDialogo(this, CmdConferma, CmdAnnulla);
}

void FrmNumerazione::Form_Load()
{
    Ret_Protocollo = 0;
    // An empty LastCommand counts as not confirmed, because ChiediProtocolloIniziale accepts "OK"
    // alone.
    LastCommand.clear();
    setCaption(MainApi::Testo(904));
    Label1->setText(MainApi::Testo(959));
    Label2->setText(MainApi::Testo(842));
    CmdConferma->setText(MainApi::Testo(960));
    CmdAnnulla->setText(MainApi::Testo(962));
    MskNrProtocollo->setFocus();
}

// Asks with aggiorna false, so the counter stays as it is. A request of 0 gets the next number:
// after a last number of 41 it gives 42. Any other number is only tested and comes back unchanged.
void FrmNumerazione::proponi(std::int32_t richiesto)
{
    std::int32_t numero = richiesto;
    bool aggiorna = false;
    // A failed proposal leaves the number as it was, says so, and the dialog cannot confirm a
    // number until a proposal succeeds: only cancelling (a batch without numbers) is left.
    const bool proposto =
        ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, TipoCartella, Cartella,
                                       SottoCartella, ModDatiAgg::SerieProtocollo, aggiorna);
    if (proposto)
        Ret_Protocollo = numero;
    MskNrProtocollo->setText(QString::number(Ret_Protocollo));
    CmdConferma->setEnabled(proposto);
    if (!proposto)
        ui::MsgBox(MainApi::Testo(937), ui::vbOKOnly, ui::ProductName);
}

void FrmNumerazione::Controlla()
{
    // The blank that stands for no series is shown as an empty box; TxtSerie_LostFocus turns the
    // empty box back into a blank.
    TxtSerie->setText(ModDatiAgg::SerieProtocollo.trimmed());
    MskAnno->setText(QString::number(ModDatiAgg::AnnoProtocollo));
    proponi(Ret_Protocollo);
    QApplication::processEvents();
}

// Ret_Protocollo is both the number held and the lowest one accepted. With 42 held, typing 50
// makes 50 the new limit; typing 45 after that is refused and the box shows 50 again.
void FrmNumerazione::MskNrProtocollo_LostFocus()
{
    // The message below can take the focus from the box and bring control back here; the flag ends
    // that inner call at once.
    if (controllando_)
        return;
    const std::int32_t numero = registro::numeroIniziale(MskNrProtocollo->text());
    if (numero >= Ret_Protocollo) {
        Ret_Protocollo = numero;
        return;
    }
    // The box shows the number held again before the message, so leaving the box for the
    // message finds it valid.
    controllando_ = true;
    MskNrProtocollo->setText(QString::number(Ret_Protocollo));
    ui::MsgBox(MainApi::Testo(961), ui::vbCritical, ui::ProductName);
    controllando_ = false;
}

void FrmNumerazione::TxtSerie_LostFocus()
{
    const QString testo = TxtSerie->text().toUpper();
    TxtSerie->setText(testo);
    // Upper-casing can lengthen the text ("ß" becomes "SS"), so the series is cut to one character
    // again.
    const QString serie = testo.isEmpty() ? QStringLiteral(" ") : testo.left(1);
    // An unchanged series must not propose again, or merely passing through the box would replace
    // a number the user typed.
    if (serie == ModDatiAgg::SerieProtocollo)
        return;
    // The global is set first because proponi reads the series from there. The request is 0 since
    // the number held belongs to another series.
    ModDatiAgg::SerieProtocollo = serie;
    proponi(0);
}

void FrmNumerazione::MskAnno_LostFocus()
{
    bool ok = false;
    const int anno = MskAnno->text().trimmed().toInt(&ok);
    if (!ok || anno <= 0 || anno == ModDatiAgg::AnnoProtocollo)
        return;
    // The mask allows four digits at the most, so the value is no higher than 9999 and fits the
    // 16-bit year.
    ModDatiAgg::AnnoProtocollo = std::int16_t(anno);
    proponi(0);
}

void FrmNumerazione::CmdConferma_Click()
{
    // The method is public and can be called without a click, so the state set by proponi is
    // tested here as well.
    if (!CmdConferma->isEnabled())
        return;
    // Enter confirms without leaving the box: its check comes first.
    MskNrProtocollo_LostFocus();
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmNumerazione::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}

bool FrmNumerazione::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == MskNrProtocollo && evento->type() == QEvent::KeyPress) {
        // Digits and backspace only; keys that type nothing (Tab, Enter, arrows) pass.
        if (registro::tastoNonNumerico(static_cast<QKeyEvent *>(evento)))
            return true;
    }
    if (evento->type() == QEvent::FocusOut) {
        if (oggetto == MskNrProtocollo)
            MskNrProtocollo_LostFocus();
        else if (oggetto == TxtSerie)
            TxtSerie_LostFocus();
        else if (oggetto == MskAnno)
            MskAnno_LostFocus();
    }
    // Focus events are not swallowed: after the check they go on to the base class.
    return ui::Form::eventFilter(oggetto, evento);
}

namespace ModDatiAgg
{

bool ChiediProtocolloIniziale(const QString &TipoCartella, const QString &Cartella,
                              std::int32_t SottoCartella, std::int32_t &Numero)
{
    auto *dialogo = ui::Forms::create<FrmNumerazione>();
    dialogo->Cartella = Cartella;
    dialogo->TipoCartella = TipoCartella;
    dialogo->SottoCartella = SottoCartella;
    // The place must be set before this call, because the proposal made inside it picks the
    // counter by these fields.
    dialogo->Controlla();
    dialogo->Show(ui::vbModal);
    const bool ok = dialogo->LastCommand == QLatin1String("OK");
    if (ok)
        Numero = dialogo->Ret_Protocollo;
    // The answer is read before the dialog is unloaded. Numero keeps the caller's value unless the
    // user confirmed.
    ui::Forms::unload(dialogo);
    return ok;
}

} // namespace ModDatiAgg
