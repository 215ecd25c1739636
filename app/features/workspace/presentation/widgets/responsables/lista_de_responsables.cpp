/*
 * Shows a long list of members with few widgets: a canvas as tall as all the rows, and row buttons
 * just for the places near the viewport. Scrolling, resizing and new names all end in
 * colocarFilas, which drops the rows out of range and makes the missing ones. The chosen names
 * live in the picker, not here: a click goes to its _toggle, which calls refrescarMarcas to bring
 * the existing rows into line. A row that is scrolled away and made again therefore gets its tick
 * back from that set.
 */
#include "features/workspace/presentation/widgets/responsables/lista_de_responsables.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tolvan {

namespace {

constexpr int kMargenDeFila = 16;
constexpr double kRadioDeAvatarDeFila = 18;
constexpr double kLadoDeMarca = 22;
// Rows kept made above and below the viewport, so that a short scroll shows no gap.
constexpr int kFilasDeReserva = 3;

}  // namespace

FilaDeResponsable::FilaDeResponsable(const QString& nombre, const std::optional<QString>& foto, bool elegido,
                                     QWidget* parent)
    : QAbstractButton(parent), nombre_(nombre) {
    setObjectName(QStringLiteral("responsables-fila-") + nombre);
    setAccessibleName(nombre);
    // A click flips the row's own check state before clicked is emitted; the picker then flips its
    // set, so both agree as long as they agreed before.
    setCheckable(true);
    setChecked(elegido);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    DatosDeAvatar datos;
    datos.imageUrl = foto;
    datos.radius = kRadioDeAvatarDeFila;
    avatar_ = UserAvatar::fromName(nombre, datos, this);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Uses setChecked, which does not emit clicked, so updating a tick cannot toggle the member again.
void FilaDeResponsable::setElegido(bool elegido) {
    if (elegido == isChecked()) return;
    setChecked(elegido);
    update();
}

// In a row 56 high the 36 px avatar sits at x = 16, y = 10.
void FilaDeResponsable::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const int lado = static_cast<int>(kRadioDeAvatarDeFila * 2);
    avatar_->setGeometry(kMargenDeFila, (height() - lado) / 2, lado, lado);
}

void FilaDeResponsable::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // paintEvent reads underMouse() for the highlight, so crossing the edge needs a repaint.
    update();
}

void FilaDeResponsable::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void FilaDeResponsable::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pressed tint wins over the highlight for pointer or focus.
    if (isDown()) {
        QColor toque = c.acento;
        toque.setAlphaF(0.12f);
        p.fillRect(rect(), toque);
    } else if (underMouse() || hasFocus()) {
        p.fillRect(rect(), c.superficieAlta);
    }
    // The name starts at 16 + 36 + 16 = 68. In a row 400 wide the mark starts at 362, which leaves
    // 362 - 12 - 68 = 282 px for the name.
    const double izquierda = kMargenDeFila + kRadioDeAvatarDeFila * 2 + 16;
    const QRectF marca(width() - kMargenDeFila - kLadoDeMarca, (height() - kLadoDeMarca) / 2, kLadoDeMarca,
                       kLadoDeMarca);
    QFont f = font();
    f.setPixelSize(14);
    // Set before the name is elided, because bold text is wider and must be measured as it will be
    // drawn.
    f.setWeight(isChecked() ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    p.setPen(c.texto);
    const QRectF zonaDeNombre(izquierda, 0, std::max(0.0, marca.left() - 12 - izquierda), height());
    const QString visible = QFontMetrics(f).elidedText(nombre_, Qt::ElideRight, static_cast<int>(zonaDeNombre.width()));
    p.drawText(zonaDeNombre, Qt::AlignLeft | Qt::AlignVCenter, visible);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.acento);
        p.drawEllipse(marca);
        pintarIcono(p, "check", marca.adjusted(3, 3, -3, -3), c.sobreAcento);
    } else {
        // A 2 px pen straddles the outline; the inset of 1 keeps the ring inside the 22 px square.
        p.setPen(QPen(c.divisor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(marca.adjusted(1, 1, -1, -1));
    }
}

// Keeps a reference to the picker, which must outlive the list.
ListaDeResponsables::ListaDeResponsables(AssigneePickerSheet& hoja, QWidget* parent)
    : QScrollArea(parent), hoja_(hoja) {
    setObjectName(QStringLiteral("responsables-lista"));
    setAccessibleName(QStringLiteral("Miembros del grupo"));
    setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width, while its fixed height from setNombres sets the
    // scroll range.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget {background: transparent;}"));
    lienzo_ = new QWidget(this);
    lienzo_->setObjectName(QStringLiteral("responsables-lienzo"));
    setWidget(lienzo_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListaDeResponsables::colocarFilas);
}

void ListaDeResponsables::setNombres(QStringList nombres) {
    // Deletion waits for the event loop, but the map is cleared at once so that no old row can be
    // reached through it.
    for (FilaDeResponsable* f : std::as_const(filas_)) f->deleteLater();
    filas_.clear();
    // Replaced before the height changes: a shorter range can move the scroll bar, and that runs
    // colocarFilas with whatever names are here.
    nombres_ = std::move(nombres);
    lienzo_->setFixedHeight(static_cast<int>(nombres_.size()) * AssigneePickerSheet::kAltoDeFila);
    verticalScrollBar()->setValue(0);
    // Called explicitly, since a bar already at 0 emits no valueChanged.
    colocarFilas();
}

void ListaDeResponsables::refrescarMarcas() {
    const QSet<QString>& elegidos = hoja_.asignados();
    for (FilaDeResponsable* f : std::as_const(filas_)) f->setElegido(elegidos.contains(f->nombre()));
}

void ListaDeResponsables::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    colocarFilas();
}

void ListaDeResponsables::colocarFilas() {
    const int alto = AssigneePickerSheet::kAltoDeFila;
    const int total = static_cast<int>(nombres_.size());
    const int arriba = verticalScrollBar()->value();
    // Before the first layout the viewport has no height yet: make one screenful.
    const int visible = std::max(viewport()->height(), AssigneePickerSheet::kAlto);
    // Scrolled to 560 with 420 visible, the rows run from 560 / 56 - 3 = 7 to 980 / 56 + 3 = 20,
    // cut to the last member. With no members ultima is -1, so every row goes and none is made.
    const int primera = std::max(0, arriba / alto - kFilasDeReserva);
    const int ultima = std::min(total - 1, (arriba + visible) / alto + kFilasDeReserva);
    for (auto it = filas_.begin(); it != filas_.end();) {
        if (it.key() < primera || it.key() > ultima) {
            it.value()->deleteLater();
            it = filas_.erase(it);
        } else {
            ++it;
        }
    }
    const int ancho = std::max(lienzo_->width(), viewport()->width());
    const QSet<QString>& elegidos = hoja_.asignados();
    for (int i = primera; i <= ultima; ++i) {
        FilaDeResponsable* fila = filas_.value(i, nullptr);
        if (!fila) {
            const QString& nombre = nombres_.at(i);
            fila = new FilaDeResponsable(nombre, hoja_.fotoDe(nombre), elegidos.contains(nombre), lienzo_);
            // The lambda holds its own copy of the name, so it stays valid after nombres_ is
            // replaced.
            connect(fila, &QAbstractButton::clicked, &hoja_, [this, nombre] { hoja_._toggle(nombre); });
            filas_.insert(i, fila);
            // A child added to a parent that is already visible stays hidden until it is shown.
            fila->show();
        }
        // Applied to existing rows too, so that they take a new width after a resize.
        fila->setGeometry(0, i * alto, ancho, alto);
    }
}

}  // namespace tolvan
