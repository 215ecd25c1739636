/*
 * Builds the shared frame of the sign-in pages and the small widgets they place in it. The
 * constructor nests a scroll area, a background canvas, a width-limited container and a column
 * layout, and a derived page adds its own widgets to that column. The static helpers give titles,
 * paragraphs and buttons one look. The free function at the end asks the navigator whether a page
 * is still on its stack.
 */
#include "features/auth/signin/pagina_de_ingreso.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

PaginaDeIngreso::PaginaDeIngreso(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ingreso.desplazamiento"));
    // Lets the canvas follow the viewport's width, so text wraps instead of running past the edge,
    // where no horizontal bar would reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    raiz->addWidget(scroll);

    auto* lienzo = new QWidget;
    lienzo->setAutoFillBackground(true);
    lienzo->setBackgroundRole(QPalette::Window);
    auto* fila = new QHBoxLayout(lienzo);
    fila->setContentsMargins(24, 32, 24, 32);
    contenedor_ = new QWidget(lienzo);
    contenedor_->setMaximumWidth(kAnchoMaximo);
    fila->addStretch(1);
    // The container takes nearly all the width until its maximum, and the side stretches share the
    // rest: in a 1000-wide viewport the margins leave 952, the container stops at 420, and about
    // 266 remains on each side.
    fila->addWidget(contenedor_, 100);
    fila->addStretch(1);

    // Vertically centred when the window is taller than the content.
    auto* vertical = new QVBoxLayout(contenedor_);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->addStretch(1);
    columna_ = new QVBoxLayout;
    columna_->setSpacing(12);
    vertical->addLayout(columna_);
    vertical->addStretch(1);
    scroll->setWidget(lienzo);
}

QLabel* PaginaDeIngreso::titulo(const QString& text, EstiloDeTexto estilo, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::fuente(estilo, label->font()));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* PaginaDeIngreso::parrafo(const QString& text, QWidget* parent, const char* estilo) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // A null style leaves the property unset.
    if (estilo) label->setProperty("estilo", QString::fromLatin1(estilo));
    return label;
}

QPushButton* PaginaDeIngreso::boton(const QString& key, const QString& label, const char* estilo, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setAccessibleName(label);
    button->setProperty("estilo", QString::fromLatin1(estilo));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

bool sigueEnSuPila(const QWidget* page) {
    if (!page) return false;
    Navigator* navigator = Navigator::of(page);
    // Without a navigator there is no stack to have left, so the answer is true.
    return !navigator || navigator->rutaDe(page) != nullptr;
}

}  // namespace tolvan
