/*
 * Builds the start-up splash in two stages: the constructor creates the labels and the bar with
 * their fixed looks, and Form_Load then loads the picture and derives the window's size and the
 * place of the other controls from it. The subtitle is read from MainApi::Testo during the load,
 * so the language has to be set before that. Once the window is loaded, other code moves the bar
 * through the static Avanzamento without holding a pointer to it.
 */
#include "shell/FrmLogo.h"

#include "common/Folders.h"
#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace
{

// The splash picture: 4500 x 3000 twips.
constexpr int kLarghezza = 4500;
constexpr int kAltezza = 3000;

QPixmap immagineLogo()
{
    QPixmap p(common::programFolder() + QStringLiteral("/icons/Logo.png"));
    // The picture is stretched to the fixed size whatever its own proportions: 300 x 200 pixels
    // where a pixel is 15 twips.
    if (!p.isNull())
        return p.scaled(ui::toPixels(kLarghezza), ui::toPixels(kAltezza), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
    // Without its picture file the splash is a plain panel of the same size.
    QPixmap plain(ui::toPixels(kLarghezza), ui::toPixels(kAltezza));
    plain.fill(Qt::white);
    return plain;
}

void testoRosso(QLabel *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
    // Left unfilled, so the picture shows through behind the red text.
    label->setAutoFillBackground(false);
}

} // namespace

FrmLogo::FrmLogo() : ui::Form(ui::FormKind::Window)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    PG1 = new QProgressBar(this);
    PG1->setObjectName(QStringLiteral("PG1"));
    PG1->setTextVisible(false);
    lblPrimaVolta = new QLabel(this);
    lblPrimaVolta->setObjectName(QStringLiteral("lblPrimaVolta"));
    lblPrimaVolta->setWordWrap(true);
    lblPrimaVolta->hide();
    testoRosso(lblPrimaVolta);
    lblNome = new QLabel(this);
    lblNome->setObjectName(QStringLiteral("lblNome"));
    lblNome->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    lblNome->setFont(f);
    testoRosso(lblNome);
}

void FrmLogo::Form_Load()
{
    using ui::toPixels;
    const QPixmap logo = immagineLogo();
    Image1->setPixmap(logo);
    Image1->setGeometry(0, 0, logo.width(), logo.height());
    Image1->lower();
    setFixedSize(logo.size());
    const int altezza = ui::toTwips(logo.height());
    const int larghezza = ui::toTwips(logo.width());

    // Leaves 50 twips free below the bar: it runs from 2800 to 2950 in a picture 3000 high.
    PG1->setGeometry(toPixels(100), toPixels(altezza - 200), logo.width() - toPixels(200),
                     toPixels(150));
    // The notice takes the height its font needs, just above the progress bar.
    const int altezzaAvviso = std::max(toPixels(200), lblPrimaVolta->sizeHint().height());
    lblPrimaVolta->setGeometry(toPixels(100), toPixels(altezza - 220) - altezzaAvviso,
                               logo.width() - toPixels(200), altezzaAvviso);

    // The start-up sets the program's language before it loads the splash. The subtitle wraps
    // onto a second line rather than run past the picture's edge.
    lblNome->setText(MainApi::Testo(703));
    lblNome->setWordWrap(true);
    // The label keeps 300 twips from either edge: for a picture 4500 wide it is 3900 wide and runs
    // from 300 to 4200.
    const int larghezzaNome = toPixels(larghezza - 600);
    lblNome->resize(larghezzaNome, lblNome->heightForWidth(larghezzaNome));
    // For a height of 3000 twips the label starts at 1500 where a pixel is 15 twips, and at 1750
    // on other displays.
    const int top = ui::twips() == 15 ? altezza - 1500 : altezza - 1250;
    lblNome->move(toPixels(larghezza - 300) - lblNome->width(), toPixels(top));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void FrmLogo::Avanzamento(int valore)
{
    if (FrmLogo *logo = ui::Forms::loadedInstance<FrmLogo>())
        logo->PG1->setValue(valore);
}
