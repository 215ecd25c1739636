/*
 * Runs one column of a board: its frame, its header and the dragging of whole columns, after three
 * pure functions that work out drop places and orders. The header paints nothing itself; a child
 * behind the menu button draws it from the header's state, and the header turns a press with
 * enough movement into a drag signal. The column answers by handing a picture of itself to the
 * host's drag control, where it stays registered while it lives. A column that accepts the load
 * lights its outline and passes the drop to the host as two indexes.
 */
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/relleno_de_encabezado.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// ---- Pure rules ----

LugarDeSoltar lugarDeSoltar(double y, const std::vector<double>& mitades) {
    // `mitades` must ascend, since the first one greater than `y` wins. With {30, 90, 150}, 70
    // gives place 1, 90 gives 2 because the test is strict, and 200 gives the tail. An empty list
    // means the body itself.
    if (mitades.empty()) return {LugarDeSoltar::Tipo::cuerpo, -1};
    for (std::size_t i = 0; i < mitades.size(); ++i)
        if (y < mitades[i]) return {LugarDeSoltar::Tipo::antesDe, int(i)};
    return {LugarDeSoltar::Tipo::cola, -1};
}

// The column's order once `taskId` is dropped before `antesDe`, or at the end when that is none or
// not in the list. Dropping a before c in {a, b, c} gives {b, a, c}. A task from another column
// has no old slot and is simply inserted.
QStringList ordenAlSoltar(const QStringList& idsDeLaColumna, const QString& taskId,
                          const std::optional<QString>& antesDe) {
    const qsizetype propio = idsDeLaColumna.indexOf(taskId);
    // Its own slot, or the slot of the card right after it: it stays where it is.
    if (propio >= 0 && antesDe) {
        // Without this case a card dropped on its own slot would go to the end, as it is no longer
        // found once removed.
        const bool suyo = *antesDe == taskId;
        const bool siguiente = propio + 1 < idsDeLaColumna.size() && idsDeLaColumna[propio + 1] == *antesDe;
        if (suyo || siguiente) return idsDeLaColumna;
    }
    QStringList r = idsDeLaColumna;
    r.removeAll(taskId);
    const qsizetype lugar = antesDe ? r.indexOf(*antesDe) : -1;
    if (lugar < 0)
        r.push_back(taskId);
    else
        r.insert(lugar, taskId);
    return r;
}

std::optional<QStringList> columnasReordenadas(QStringList claves, int desde, int hasta) {
    if (desde < 0 || desde >= claves.size()) return std::nullopt;
    // `hasta` counts in the list without the moved key, so it is the key's final index: {a, b, c,
    // d} from 0 to 2 gives {b, c, a, d}. Too high a value goes to the end, a negative one to the
    // front.
    const QString movida = claves.takeAt(desde);
    claves.insert(std::clamp<qsizetype>(hasta, 0, claves.size()), movida);
    return claves;
}

// ---- TaskColumnHeader ----

namespace {

// One less than the frame's 16, because the column's layout insets the header by 1 px; the two
// curves stay concentric.
constexpr double kRadioSuperior = 15;

// The header's surface: it paints the header and holds the menu button.
class FondoDeEncabezado : public QWidget {
public:
    FondoDeEncabezado(EncabezadoDeColumna* encabezado, const QString& clave)
        : QWidget(encabezado), encabezado_(encabezado) {
        setObjectName(QStringLiteral("board-column-header-fondo-") + clave);
        // The header beneath must get the presses and moves that start a drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EncabezadoDeColumna* encabezado_;
};

void FondoDeEncabezado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const MilestoneState& e = encabezado_->estado();
    const RellenoDeEncabezado relleno = RellenoDeEncabezado::de(e.colour.isValid() ? e.colour : c.azul);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    pintarMarcoRedondeado(p, r, kRadioSuperior, relleno.relleno, std::nullopt, true);

    // `x` advances from the left, `derecha` retreats from the right, and the title gets what
    // remains. In a header 280 wide with a menu but no handle or arrow, `x` reaches 40, a
    // one-digit pill spans 210 to 236, and the title gets 210 - 8 - 40 = 162.
    double x = 10;
    if (encabezado_->asa()) {
        QColor asa = relleno.tinta;
        asa.setAlphaF(0.7);
        pintarGlifoDeTablero(p, GlifoDeTablero::asa, QRectF(x, r.center().y() - 8, 16, 16), asa);
        x += 16 + 6;
    } else {
        x += 4;
    }
    if (e.icon) {
        pintarGlifoDeTablero(p, *e.icon, QRectF(x, r.center().y() - 9, 18, 18), relleno.tinta);
        x += 18 + 8;
    } else {
        // The dot is centred in the same 18 px slot as an icon, so the title starts at the same
        // place either way.
        p.setPen(Qt::NoPen);
        p.setBrush(relleno.tinta);
        p.drawEllipse(QRectF(x + 4, r.center().y() - 5, 10, 10));
        x += 18 + 8;
    }
    QFont contador = font();
    contador.setPixelSize(12);
    contador.setWeight(QFont::Bold);
    const QString cuenta = QString::number(encabezado_->cantidad());
    const double wPastilla = std::max(26.0, QFontMetricsF(contador).horizontalAdvance(cuenta) + 16);
    // 44 is the menu button's 40 plus the 4 that resizeEvent leaves at its right.
    double derecha = r.right() - (encabezado_->botonDeMenu() ? 44 : 10);
    if (encabezado_->flecha()) {
        pintarIcono(p, "chevron_right", QRectF(derecha - 20, r.center().y() - 10, 20, 20), relleno.tinta);
        derecha -= 20 + 6;
    }
    const QRectF pastilla(derecha - wPastilla, r.center().y() - 11, wPastilla, 22);
    QFont titulo = font();
    titulo.setPixelSize(15);
    titulo.setWeight(QFont::Bold);
    p.setFont(titulo);
    p.setPen(relleno.tinta);
    const QRectF cajaTitulo(x, r.top(), std::max(0.0, pastilla.left() - 8 - x), r.height());
    p.drawText(cajaTitulo, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titulo).elidedText(e.text, Qt::ElideRight, cajaTitulo.width()));
    QColor borde = relleno.tinta;
    borde.setAlphaF(0.6);
    p.setPen(QPen(borde, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pastilla.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    p.setFont(contador);
    p.setPen(relleno.tinta);
    p.drawText(pastilla, Qt::AlignCenter, cuenta);
}

}  // namespace

EncabezadoDeColumna::EncabezadoDeColumna(const QString& clave, bool conMenu, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("board-column-header-") + clave);
    setMinimumHeight(44);
    setFixedHeight(48);
    setCursor(Qt::OpenHandCursor);
    fondo_ = new FondoDeEncabezado(this, clave);
    if (conMenu) {
        // Created after the background, so it stacks above it and gets its own clicks.
        menu_ = new QToolButton(this);
        menu_->setObjectName(QStringLiteral("board-column-menu-") + clave);
        menu_->setToolTip(QStringLiteral("Opciones de la columna"));
        menu_->setAccessibleName(QStringLiteral("Opciones de la columna"));
        menu_->setAutoRaise(true);
        menu_->setCursor(Qt::PointingHandCursor);
        menu_->setFixedSize(40, 40);
        menu_->setIconSize(QSize(20, 20));
        connect(menu_, &QToolButton::clicked, this, &EncabezadoDeColumna::menuPedido);
    }
}

void EncabezadoDeColumna::mostrar(const MilestoneState& estado, int cantidad) {
    if (estado == estado_ && cantidad == cantidad_) return;
    estado_ = estado;
    cantidad_ = cantidad;
    setAccessibleName(QStringLiteral("%1, %2 %3")
                          .arg(estado.text)
                          .arg(cantidad)
                          .arg(cantidad == 1 ? QStringLiteral("tarea") : QStringLiteral("tareas")));
    if (menu_) {
        const RellenoDeEncabezado relleno = RellenoDeEncabezado::de(estado.colour);
        menu_->setIcon(glifoDeTablero(GlifoDeTablero::masOpciones, relleno.tinta));
    }
    // The header's own paintEvent is empty, so the child is what must be repainted.
    fondo_->update();
}

void EncabezadoDeColumna::resizeEvent(QResizeEvent*) {
    fondo_->setGeometry(rect());
    if (menu_) menu_->move(width() - menu_->width() - 4, (height() - menu_->height()) / 2);
}

void EncabezadoDeColumna::setAsa(bool asa) {
    asa_ = asa;
    update();
    if (fondo_) fondo_->update();
}

void EncabezadoDeColumna::setFlecha(bool flecha) {
    flecha_ = flecha;
    if (fondo_) fondo_->update();
}

void EncabezadoDeColumna::paintEvent(QPaintEvent*) {}

void EncabezadoDeColumna::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    presion_ = event->position().toPoint();
    event->accept();
}

void EncabezadoDeColumna::mouseMoveEvent(QMouseEvent* event) {
    if (!presion_ || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if ((event->position().toPoint() - *presion_).manhattanLength() < QApplication::startDragDistance()) return;
    const QPoint en = *presion_;
    // Cleared before the signal, so one press starts one drag at most, and the release that
    // follows is ignored and passed to the parent.
    presion_.reset();
    Q_EMIT arrastreEmpezado(event->globalPosition().toPoint(), en);
}

void EncabezadoDeColumna::mouseReleaseEvent(QMouseEvent* event) {
    if (!presion_) event->ignore();
    presion_.reset();
}

// ---- The column ----

VistaDeColumna::VistaDeColumna(AnfitrionDeColumnas& anfitrion, const BoardColumn& columna, QWidget* parent)
    : QWidget(parent), anfitrion_(anfitrion), clave_(columna.key()) {
    setObjectName(QStringLiteral("board-column-") + clave_);
    auto* capas = new QVBoxLayout(this);
    // The body's square viewport stays inside the frame's rounded bottom corners.
    capas->setContentsMargins(1, 1, 1, 10);
    capas->setSpacing(0);
    encabezado_ = new EncabezadoDeColumna(clave_, columna.esDeEtiqueta(), this);
    cuerpo_ = new CuerpoDeColumna(anfitrion, clave_, this);
    capas->addWidget(encabezado_);
    capas->addWidget(cuerpo_, 1);
    connect(encabezado_, &EncabezadoDeColumna::menuPedido, this,
            [this] { anfitrion_.abrirMenuDeColumna(clave_, encabezado_->botonDeMenu()); });
    connect(encabezado_, &EncabezadoDeColumna::arrastreEmpezado, this, &VistaDeColumna::empezarArrastre);
    animacion_.setDuration(CuerpoDeColumna::kAperturaMs);
    connect(&animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        contorno_ = v.toDouble();
        update();
    });
    anfitrion_.arrastre().registrar(this);
}

// Takes the column off the drag control, which was given a pointer to it. The host must therefore
// outlive its columns.
VistaDeColumna::~VistaDeColumna() { anfitrion_.arrastre().quitar(this); }

void VistaDeColumna::mostrar(const ColumnaDelTablero& columna, const MilestoneState& estado, bool conChip,
                             const QSet<QString>& cambiadas) {
    encabezado_->mostrar(estado, int(columna.tarjetas.size()));
    cuerpo_->mostrar(columna.tarjetas, conChip, cambiadas);
}

void VistaDeColumna::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pintarMarcoRedondeado(p, rect(), 16, c.superficie, c.divisor);
    if (contorno_ <= 0) return;
    QColor acento = c.acento;
    acento.setAlphaF(contorno_);
    p.setPen(QPen(acento, 2));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's 2 px, so the outline is not cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
}

bool VistaDeColumna::aceptaArrastre(const CargaDeArrastre& carga) const {
    return carga.tipo == QLatin1String("columna") && carga.indice != indice_;
}

void VistaDeColumna::resaltar(bool si) {
    const double meta = si ? 1 : 0;
    animacion_.stop();
    if (!animacionesActivas()) {
        contorno_ = meta;
        update();
        return;
    }
    // Starts from the present strength, so leaving at 0.4 fades from 0.4 with no jump.
    animacion_.setStartValue(contorno_);
    animacion_.setEndValue(meta);
    animacion_.start();
}

void VistaDeColumna::arrastreSobre(const CargaDeArrastre&, QPoint) {
    // Skipped when the outline is full or on its way there, as a restart at each call would hold
    // the fade back.
    if (contorno_ < 1 && animacion_.endValue().toDouble() != 1) resaltar(true);
}

void VistaDeColumna::arrastreFuera(const CargaDeArrastre&) { resaltar(false); }

void VistaDeColumna::soltarArrastre(const CargaDeArrastre& carga, QPoint) {
    resaltar(false);
    anfitrion_.soltarColumna(carga.indice, indice_);
}

void VistaDeColumna::empezarArrastre(QPoint global, QPoint enElEncabezado) {
    // Taken before the effect is set, or the dragged copy would be faded too.
    const QPixmap copia = grab();
    auto* efecto = new QGraphicsOpacityEffect(this);
    efecto->setOpacity(0.3);
    setGraphicsEffect(efecto);
    QPointer<VistaDeColumna> yo(this);
    auto* arrastre = &anfitrion_.arrastre();
    // A receiver for this drag alone: deleting it ends the connection, so later drags do not pile
    // up handlers. As a child of the column it also goes when the column does. It is connected
    // before `empezar`, so an end signalled inside that call is caught.
    QObject* contexto = new QObject(this);
    connect(arrastre, &ControlDeArrastre::terminado, contexto, [yo, contexto](bool) {
        if (yo) yo->setGraphicsEffect(nullptr);
        contexto->deleteLater();
    });
    ControlDeArrastre::Inicio inicio;
    inicio.origen = this;
    inicio.carga = {QStringLiteral("columna"), clave_, indice_};
    inicio.copia = copia;
    // The copy shows the whole column, so the grip is converted from header coordinates: with the
    // header at (1, 1), a press at (20, 10) becomes (21, 11).
    inicio.agarre = encabezado_->mapTo(this, enElEncabezado);
    inicio.opacidad = 0.85;
    inicio.soloHorizontal = true;
    arrastre->empezar(std::move(inicio), global);
}

}  // namespace tolvan
