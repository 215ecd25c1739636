/*
 * Builds the assignee sheet, keeps the set of chosen names and lets the sheet be dragged down to
 * close. Typing runs _redibujar, which filters the members and rebuilds the list; a tap on a row
 * runs _toggle, which changes the set, the count and the ticks without rebuilding, so the scroll
 * position stays. The mouse handlers move the modal layer's card, not this widget, and share
 * arrastre_ from press to release. showAssigneePicker wraps the sheet in such a layer and waits
 * for the layer's result.
 */
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"
#include "core/ui/controles/placa_redondeada.h"

#include "core/net/api_config.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/responsables/lista_de_responsables.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tolvan {

namespace {

constexpr int kAltoDeBusqueda = 44;

// The search box's pill: the second raised surface with a thin outline; the field inside
// draws no frame of its own.
class PildoraDeBusqueda : public QWidget {
public:
    explicit PildoraDeBusqueda(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("responsables-busqueda"));
        setFixedHeight(kAltoDeBusqueda);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        // The radius follows the height, (44 - 1) / 2 = 21.5, so it adapts if kAltoDeBusqueda
        // changes.
        pintarPlacaRedondeada(p, rect(), c.divisor, c.superficieMasAlta, (height() - 1) / 2.0);
    }
};

QPixmap lupa(const QColor& color, int lado) { return icono("search", color).pixmap(lado, lado); }

QIcon cruz(const QColor& color) { return icono("close", color); }

// The colour is written with its alpha, so translucent theme colours survive the trip through the
// style sheet.
QLabel* etiqueta(const QString& texto, int px, int peso, const QColor& color, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    // A style rule, not a palette: the window's style sheet would undo a palette.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

}  // namespace

// Searching " AN " looks for "an" and so keeps both "Ana" and "Juan".
QStringList miembrosVisibles(const QStringList& miembros, const QString& busqueda) {
    const QString q = busqueda.trimmed().toLower();
    if (q.isEmpty()) return miembros;
    QStringList r;
    for (const QString& m : miembros) {
        if (m.toLower().contains(q)) r << m;
    }
    return r;
}

AssigneePickerSheet::AssigneePickerSheet(QStringList seleccionados, FotoDe fotoDe, QStringList miembros,
                                         Alternar alternar, QWidget* parent)
    : QWidget(parent),
      seleccionados_(std::move(seleccionados)),
      fotoDe_(std::move(fotoDe)),
      miembros_(std::move(miembros)),
      alternar_(std::move(alternar)) {
    setObjectName(QStringLiteral("selector-de-responsables"));
    setFixedHeight(kAlto);
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* columna = new QVBoxLayout(this);
    // 8 above the drag handle, the handle (painted), 12 under it.
    columna->setContentsMargins(0, 8 + 4 + 12, 0, 8);
    columna->setSpacing(0);

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(20, 0, 20, 0);
    cabecera->setSpacing(12);
    auto* titulo = etiqueta(QStringLiteral("Responsables"), 17, QFont::Bold, c.texto, this);
    QFont ft = titulo->font();
    ft.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    titulo->setFont(ft);
    titulo->setObjectName(QStringLiteral("responsables-titulo"));
    cabecera->addWidget(titulo, 1);
    cuenta_ = etiqueta(QString(), 12, QFont::Normal, c.textoSecundario, this);
    cuenta_->setObjectName(QStringLiteral("responsables-cuenta"));
    cabecera->addWidget(cuenta_);
    columna->addLayout(cabecera);
    columna->addSpacing(12);

    auto* pildora = new PildoraDeBusqueda(this);
    auto* dentro = new QHBoxLayout(pildora);
    // No right margin: the clear button, a square as tall as the pill, reaches the edge and makes
    // the tap area larger than its 16 px icon.
    dentro->setContentsMargins(14, 0, 0, 0);
    dentro->setSpacing(8);
    auto* icono = new QLabel(pildora);
    icono->setObjectName(QStringLiteral("responsables-lupa"));
    icono->setPixmap(lupa(c.textoSecundario, 18));
    icono->setFixedSize(18, 18);
    dentro->addWidget(icono);
    campo_ = new QLineEdit(pildora);
    campo_->setObjectName(QStringLiteral("responsables-buscar"));
    campo_->setAccessibleName(QStringLiteral("Buscar en el grupo"));
    campo_->setPlaceholderText(QStringLiteral("Buscar en el grupo"));
    campo_->setStyleSheet(
        QStringLiteral("QLineEdit, QLineEdit:focus { border: none; background: transparent; padding: 0px;"
                       " border-radius: 0px; font-size: 13px; color: %1; }")
            .arg(c.texto.name(QColor::HexArgb)));
    QPalette pc = campo_->palette();
    pc.setColor(QPalette::PlaceholderText, c.textoSecundario);
    campo_->setPalette(pc);
    dentro->addWidget(campo_, 1);
    limpiar_ = new QToolButton(pildora);
    limpiar_->setObjectName(QStringLiteral("responsables-limpiar"));
    limpiar_->setAccessibleName(QStringLiteral("Borrar la búsqueda"));
    limpiar_->setToolTip(QStringLiteral("Borrar la búsqueda"));
    limpiar_->setCursor(Qt::PointingHandCursor);
    limpiar_->setIcon(cruz(c.textoSecundario));
    limpiar_->setIconSize(QSize(16, 16));
    limpiar_->setFixedSize(kAltoDeBusqueda, kAltoDeBusqueda);
    limpiar_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    limpiar_->hide();
    dentro->addWidget(limpiar_);
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(16, 0, 16, 0);
    margen->addWidget(pildora);
    columna->addLayout(margen);
    columna->addSpacing(4);

    // The list receives this sheet while it is still being built. It just stores the reference;
    // rows, which call asignados and fotoDe, are first made by _redibujar at the end of the
    // constructor.
    lista_ = new ListaDeResponsables(*this, this);
    columna->addWidget(lista_, 1);
    vacio_ = etiqueta(QStringLiteral("Nadie en el grupo coincide con eso"), 13, QFont::Normal, c.textoSecundario, this);
    vacio_->setObjectName(QStringLiteral("responsables-vacio"));
    vacio_->setAlignment(Qt::AlignCenter);
    vacio_->setWordWrap(true);
    vacio_->setContentsMargins(24, 0, 24, 0);
    // Same stretch as the list: _redibujar shows one of the two, and that one fills the space.
    columna->addWidget(vacio_, 1);

    connect(campo_, &QLineEdit::textChanged, this, &AssigneePickerSheet::_redibujar);
    // Clearing the field emits textChanged, which redraws the full list. Focus then returns to the
    // field so that typing can go on.
    connect(limpiar_, &QToolButton::clicked, this, [this] {
        campo_->clear();
        campo_->setFocus(Qt::OtherFocusReason);
    });
    // Must come last, since it uses the field, the count, the clear button, the list and the empty
    // message.
    _redibujar();
}

AssigneePickerSheet::~AssigneePickerSheet() = default;

// Fills the set on first use, hence the mutable member. An initial selection of "Ana", "Ana"
// counts as one, and seleccionados_ itself is never changed.
const QSet<QString>& AssigneePickerSheet::asignados() const {
    if (!_asignados) _asignados = QSet<QString>(seleccionados_.cbegin(), seleccionados_.cend());
    return *_asignados;
}

std::optional<QString> AssigneePickerSheet::fotoDe(const QString& nombre) const {
    // Without a lookup function the member is treated as one without a photo address.
    return ApiConfig::mediaUrl(fotoDe_ ? fotoDe_(nombre) : std::nullopt);
}

QStringList AssigneePickerSheet::_visibles() const { return miembrosVisibles(miembros_, campo_->text()); }

void AssigneePickerSheet::_toggle(const QString& nombre) {
    // Called for its side effect: it makes sure the set exists before it is dereferenced below.
    asignados();
    // remove returns true when the name was present, so a name is inserted only when nothing was
    // removed.
    if (!_asignados->remove(nombre)) _asignados->insert(nombre);
    cuenta_->setText(QStringLiteral("%1 de %2").arg(_asignados->size()).arg(miembros_.size()));
    lista_->refrescarMarcas();
    // Reported last, so a callback that reads the picker finds the set, the count and the ticks
    // already changed.
    if (alternar_) alternar_(nombre);
}

void AssigneePickerSheet::_redibujar() {
    const QStringList visibles = _visibles();
    // Counts the whole selection against the whole group, whatever the search shows. A chosen name
    // that is not among the members is counted too.
    cuenta_->setText(QStringLiteral("%1 de %2").arg(asignados().size()).arg(miembros_.size()));
    limpiar_->setVisible(!campo_->text().isEmpty());
    // Also called with an empty result, which removes the rows of the previous search.
    lista_->setNombres(visibles);
    lista_->setVisible(!visibles.isEmpty());
    vacio_->setVisible(visibles.isEmpty());
}

void AssigneePickerSheet::paintEvent(QPaintEvent*) {
    // The drag handle; the sheet's surface is the card's.
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.divisor);
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
}

// Starts a drag only for the left button and inside a modal layer; otherwise the event takes the
// default path and arrastre_ is left as it was.
void AssigneePickerSheet::mousePressEvent(QMouseEvent* event) {
    CapaModal* capa = CapaModal::de(this);
    if (event->button() != Qt::LeftButton || !capa) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global, because the sheet moves with the pointer during the drag and local positions would
    // shift along with it.
    const double y = event->globalPosition().y();
    arrastre_ = Arrastre{capa->tarjeta()->y(), y, {{event->timestamp(), y}}};
    event->accept();
}

void AssigneePickerSheet::mouseMoveEvent(QMouseEvent* event) {
    CapaModal* capa = CapaModal::de(this);
    if (!arrastre_ || !capa) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double y = event->globalPosition().y();
    // The loop below keeps at least two samples. With times 0, 50, 90 and 140 the span is 140, so
    // the first is dropped and 90 ms remain.
    auto& muestras = arrastre_->muestras;
    muestras.emplace_back(event->timestamp(), y);
    // The speed is read over the last tenth of a second.
    while (muestras.size() > 2 && muestras.back().first - muestras.front().first > 100)
        muestras.erase(muestras.begin());
    QWidget* tarjeta = capa->tarjeta();
    // Measured from the press point: from 500 to 530 the card goes down 30 px, while 480 gives 0,
    // so the card cannot be pulled above its resting place.
    const int bajada = std::max(0, static_cast<int>(std::lround(y - arrastre_->inicio)));
    tarjeta->move(tarjeta->x(), arrastre_->reposo + bajada);
    event->accept();
}

void AssigneePickerSheet::mouseReleaseEvent(QMouseEvent* event) {
    CapaModal* capa = CapaModal::de(this);
    if (!arrastre_ || !capa || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A copy, since the reset destroys the original and the samples are still read below.
    // Resetting here ends the drag whichever way the release turns out.
    const Arrastre a = *arrastre_;
    arrastre_.reset();
    event->accept();
    const double y = event->globalPosition().y();
    // Average speed from the oldest kept sample to the release: 90 px in 100 ms is 900 px/s, above
    // the limit of 700. Holding still for 300 ms more before letting go lowers it to 225. With no
    // time elapsed it stays 0, which avoids a division by zero and an unsigned wrap.
    double velocidad = 0;
    const auto& [t0, y0] = a.muestras.front();
    if (event->timestamp() > t0) velocidad = (y - y0) * 1000.0 / static_cast<double>(event->timestamp() - t0);
    QWidget* tarjeta = capa->tarjeta();
    // A fling closes it once the sheet has really travelled: a click's few pixels of slip in a
    // few milliseconds also read as a fast move.
    const bool lanzada = y - a.inicio >= QApplication::startDragDistance() && velocidad >= kVelocidadParaCerrar;
    // For a card 420 high, a slow drag must pass 210 px to close it; a fling needs just the drag
    // distance and the speed.
    const bool cierra = y - a.inicio > tarjeta->height() / 2.0 || lanzada;
    // Back in place first: a layer that does not close (a guarded one) shows the sheet where it was.
    tarjeta->move(tarjeta->x(), a.reposo);
    if (cierra) capa->intentarSalir();
}

// Takes its arguments by value, so they do not depend on the caller's objects once the coroutine
// is suspended.
QCoro::Task<void> showAssigneePicker(QWidget* contexto, QStringList seleccionados,
                                     std::function<std::optional<QString>(const QString&)> fotoDe, QStringList miembros,
                                     std::function<void(const QString&)> alternar) {
    // Without a context it completes at once and nothing opens.
    if (!contexto) co_return;
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("hoja-responsables");
    o.altoCompleto = true;
    o.radioDeHoja = 16;
    o.fondo = TolvanColorsX::colors(contexto).superficie;
    // The lambda owns the data and passes copies to the sheet, so it does not refer to this
    // function's parameters when it runs.
    auto constructor = [seleccionados = std::move(seleccionados), fotoDe = std::move(fotoDe),
                        miembros = std::move(miembros), alternar = std::move(alternar)](QWidget* tarjeta) -> QWidget* {
        return new AssigneePickerSheet(seleccionados, fotoDe, miembros, alternar, tarjeta);
    };
    QPointer<CapaModal> capa = CapaModal::abrir(contexto, std::move(o), constructor);
    // If no layer was opened there is nothing to wait for.
    if (!capa) co_return;
    // The wait serves just to learn that the sheet has closed: its result is dropped, as each tap
    // has already been reported. The layer is not touched after it.
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan
