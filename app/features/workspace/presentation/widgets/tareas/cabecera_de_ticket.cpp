/*
 * Builds and paints the header row of a ticket from the edit mode, board name and menu handed to
 * the constructor. The constructor normalises the board name once, lays the row out from back
 * button to close button and puts it in a HuecoDeVentana. Clicks leave as signals, so whoever
 * listens does the navigation and the change of mode. Two things are worked out again later:
 * resizeEvent shows or hides the badge by the header's width, and the crumb cuts itself to fit on
 * each paint through the static migaRecortada.
 */
#include "features/workspace/presentation/widgets/tareas/cabecera_de_ticket.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/hueco_de_ventana.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace tolvan {

namespace {

// `_Inicial`: the board name's first character in a 22 px accent square.
class Inicial : public QWidget {
public:
    Inicial(const QString& texto, QWidget* parent) : QWidget(parent) {
        // Cuts at a grapheme boundary, so an "é" stored as "e" plus a combining accent gives fin =
        // 2 and stays whole. When the finder has no next boundary it returns -1, and the fallback
        // of 1 is harmless on an empty string.
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
        const qsizetype fin = f.toNextBoundary();
        letra_ = texto.left(fin > 0 ? fin : 1).toUpper();
        setFixedSize(22, 22);
        setObjectName(QStringLiteral("ticket-inicial"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.acento);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(c.sobreAcento);
        p.drawText(rect(), Qt::AlignCenter, letra_);
    }

private:
    QString letra_;
};

// The "Editando" pill: a 12 px pencil and the word on the accent at 14 %.
class InsigniaDeEdicion : public QWidget {
public:
    explicit InsigniaDeEdicion(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ticket-editando"));
        setAccessibleName(QStringLiteral("Editando"));
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        setFont(f);
        // The width is the word in this bold font, plus the 12 px pencil, a 4 px gap and 10 px of
        // padding at each end. paintEvent uses the same figures, so its text starts at 10 + 12 + 4
        // = 26; change both together.
        setFixedSize(QFontMetrics(f).horizontalAdvance(QStringLiteral("Editando")) + 12 + 4 + 20, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = c.acento;
        fondo.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        pintarIcono(p, "edit", QRectF(10, (height() - 12) / 2.0, 12, 12), c.acento);
        p.setPen(c.acento);
        p.drawText(QRect(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Editando"));
    }
};

// The crumb: a label holding the whole crumb as its text that paints itself on one line, in
// its two colours, cut with an ellipsis where the header is too narrow for it.
class MigaDeTicket final : public QLabel {
public:
    MigaDeTicket(std::optional<QString> tablero, QWidget* parent) : QLabel(parent), tablero_(std::move(tablero)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        const QRect caja = contentsRect();
        // The cut is computed from the current width at paint time, so a resize needs no extra
        // code. The label's own text stays complete.
        const CabeceraDeTicket::MigaRecortada m = CabeceraDeTicket::migaRecortada(tablero_, font(), caja.width());
        QPainter p(this);
        p.setPen(c.textoSecundario);
        p.drawText(caja, Qt::AlignVCenter | Qt::AlignLeft, m.inicio);
        if (m.nombre.isEmpty()) return;
        QFont negrita = font();
        negrita.setBold(true);
        p.setFont(negrita);
        p.setPen(c.texto);
        // The name starts where the start text ends, measured in the regular font just as
        // migaRecortada measured it. Another font here would make the name overlap or run past the
        // edge.
        p.drawText(caja.adjusted(QFontMetrics(font()).horizontalAdvance(m.inicio), 0, 0, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, m.nombre);
    }

private:
    std::optional<QString> tablero_;
};

}  // namespace

CabeceraDeTicket::MigaRecortada CabeceraDeTicket::migaRecortada(const std::optional<QString>& tablero,
                                                                const QFont& fuente, int ancho) {
    const QFontMetrics fm(fuente);
    const auto nombre = tableroQueCuenta(tablero);
    const QString inicio = nombre ? QStringLiteral("Tablero de ") : QStringLiteral("Detalle de la tarea");
    const int anchoDelInicio = fm.horizontalAdvance(inicio);
    // Without a board, or when the start alone uses up the width, only the start is returned. If
    // it measures 70 px, a width of 60 cuts it and a width of 70 shows it whole, both with an
    // empty name.
    if (!nombre || anchoDelInicio >= ancho) return {fm.elidedText(inicio, Qt::ElideRight, ancho), QString()};
    QFont negrita = fuente;
    negrita.setBold(true);
    // Measured in bold because the name is painted in bold. With a 70 px start and a width of 200,
    // the name gets 130 px.
    return {inicio, QFontMetrics(negrita).elidedText(*nombre, Qt::ElideRight, ancho - anchoDelInicio)};
}

// Turns "  Ventas " into "Ventas" and "   " into no board. The constructor stores this result, so
// tablero_ is either empty or holds visible text, and later tests need only check that it is set.
std::optional<QString> CabeceraDeTicket::tableroQueCuenta(const std::optional<QString>& tablero) {
    if (!tablero || tablero->trimmed().isEmpty()) return std::nullopt;
    return tablero->trimmed();
}

CabeceraDeTicket::CabeceraDeTicket(bool editando, std::optional<QString> tablero, QWidget* menu, QWidget* parent)
    : QWidget(parent), editando_(editando), tablero_(tableroQueCuenta(tablero)) {
    setObjectName(QStringLiteral("ticket-cabecera"));
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* fuera = new QHBoxLayout(this);
    fuera->setContentsMargins(4, 0, 4, 0);
    auto* fila = new QWidget();
    auto* r = new QHBoxLayout(fila);
    r->setContentsMargins(0, 6, 0, 6);
    r->setSpacing(0);

    volver_ = piezas::botonDeIcono("arrow_back", QStringLiteral("ticket-volver"),
                                   tablero_ ? QStringLiteral("Volver al tablero") : QStringLiteral("Volver"), fila);
    volver_->setIconSize(QSize(20, 20));
    connect(volver_, &QToolButton::clicked, this, &CabeceraDeTicket::alVolver);
    r->addWidget(volver_);
    r->addSpacing(4);
    if (tablero_) {
        r->addWidget(new Inicial(*tablero_, fila));
        r->addSpacing(8);
    }
    miga_ = new MigaDeTicket(tablero_, fila);
    miga_->setObjectName(QStringLiteral("ticket-miga"));
    // Keeps QLabel from reading a board name that contains tags as rich text when it works out its
    // size.
    miga_->setTextFormat(Qt::PlainText);
    QFont f = miga_->font();
    f.setPixelSize(13);
    miga_->setFont(f);
    miga_->setProperty("estilo", QStringLiteral("secundario"));
    miga_->setText(tablero_ ? QStringLiteral("Tablero de ") + *tablero_ : QStringLiteral("Detalle de la tarea"));
    miga_->setAccessibleName(miga_->text());
    miga_->setAccessibleDescription(QStringLiteral("Encabezado"));
    // With any other horizontal policy, the full text would set a minimum width for the row, and
    // the header could not get narrow enough for the ellipsis to matter. The stretch of 1 below
    // then gives the crumb the spare room.
    miga_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    r->addWidget(miga_, 1);

    insignia_ = new InsigniaDeEdicion(fila);
    // Starts hidden; resizeEvent decides once the header has a real width.
    insignia_->setVisible(false);
    r->addWidget(insignia_);
    r->addSpacing(4);

    lapiz_ = piezas::botonDeIcono("edit", QStringLiteral("ticket-lapiz"),
                                  editando ? QStringLiteral("Salir de edición") : QStringLiteral("Editar tarea"), fila);
    lapiz_->setCheckable(true);
    lapiz_->setChecked(editando);
    if (editando) lapiz_->setIcon(icono("edit", RanuraDeColor::acento, lapiz_));
    // A checkable button has already flipped itself when clicked arrives, so the handler puts the
    // old mode back before asking. setChecked does not emit clicked, so this cannot call itself
    // again.
    connect(lapiz_, &QToolButton::clicked, this, [this] {
        lapiz_->setChecked(editando_);  // the panel says the mode; the click only asks
        Q_EMIT alAlternarEdicion();
    });
    r->addWidget(lapiz_);
    // The menu may be null and is then left out. Otherwise it becomes a child of the row and is
    // destroyed with it.
    if (menu) {
        menu->setParent(fila);
        r->addWidget(menu);
    }
    cerrar_ = piezas::botonDeIcono("close", QStringLiteral("ticket-cerrar"), QStringLiteral("Cerrar"), fila);
    cerrar_->setIconSize(QSize(20, 20));
    connect(cerrar_, &QToolButton::clicked, this, &CabeceraDeTicket::alCerrar);
    r->addWidget(cerrar_);
    fuera->addWidget(new HuecoDeVentana(fila, this), 1);
}

void CabeceraDeTicket::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    p.setPen(QPen(c.divisor, 1));
    // The half pixel centres the 1 px line on the last row of pixels: at a height of 56 it runs at
    // y = 55.5.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void CabeceraDeTicket::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the header's whole width, not the room left in the row: 480 shows the badge while
    // editing, 479 hides it.
    insignia_->setVisible(muestraInsignia(editando_, width()));
}

}  // namespace tolvan
