/*
 * Runs the column dialogs as coroutines: each opens a `CapaModal`, suspends until it has a result,
 * and turns that result into an optional string. Text and colour chosen inside a dialog are kept
 * in shared pointers held by both the coroutine and the widget callbacks, so they can be read
 * after the layer closes. The colour picker needs none, because it closes the layer with the
 * colour itself. Swatches, text field and buttons come from the shared helpers, and pieces must be
 * added in the order they should appear.
 */
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tolvan {

// Names are matched to `coloresDeColumna()` by position, so both lists must keep the same order
// and the colours must not outnumber the names. The comparison is exact: "#45acf7" does not match
// "#45ACF7" and is returned unchanged.
QString nombreDeColorDeColumna(const QString& hex) {
    static const char* const kNombres[] = {"Verde", "Azul", "Naranja", "Magenta", "Amarillo", "Rojo"};
    const auto& colores = coloresDeColumna();
    for (std::size_t i = 0; i < colores.size(); ++i)
        if (colores[i] == hex) return QString::fromUtf8(kNombres[i]);
    return hex;
}

MuestraDeColor::MuestraDeColor(const QString& hex, double lado, QWidget* parent)
    : QAbstractButton(parent), hex_(hex), lado_(lado) {
    // The '#' is dropped from the object name, so "#45ACF7" gives "color-columna-45ACF7".
    setObjectName(QStringLiteral("color-columna-") + QString(hex).remove(QLatin1Char('#')));
    setAccessibleName(QStringLiteral("Color ") + nombreDeColorDeColumna(hex).toLower());
    setToolTip(nombreDeColorDeColumna(hex));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The hit area reaches 44 × 44 around a smaller circle.
    setFixedSize(sizeHint());
}

// A circle of 34 or 38 gets the 44 minimum; one of 40 gets 46, leaving 3 on each side for the
// focus ring.
QSize MuestraDeColor::sizeHint() const {
    const int lado = int(std::max(44.0, lado_ + 6));
    return {lado, lado};
}

// A checkable button toggles its own checked state on a click, so tapping the chosen swatch would
// uncheck it. Setting both values here brings them back in line, and `update()` repaints even when
// the checked state did not change.
void MuestraDeColor::setElegida(bool elegida) {
    elegida_ = elegida;
    setChecked(elegida);
    update();
}

void MuestraDeColor::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(QPointF((width() - lado_) / 2, (height() - lado_) / 2), QSizeF(lado_, lado_));
    p.setPen(Qt::NoPen);
    // A colour text that cannot be parsed is painted in the theme's blue.
    p.setBrush(MilestoneState::parseHex(hex_).value_or(c.azul));
    // The chosen disc shrinks by 4 on each side, so 34 becomes 26. The ring is inset by half its
    // 2.5 pen, covering 0 to 2.5 from the circle's edge and leaving a gap of 1.5 before the disc.
    p.drawEllipse(circulo.adjusted(elegida_ ? 4 : 0, elegida_ ? 4 : 0, elegida_ ? -4 : 0, elegida_ ? -4 : 0));
    if (elegida_) {
        p.setPen(QPen(c.texto, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circulo.adjusted(1.25, 1.25, -1.25, -1.25));
    }
    if (hasFocus()) {
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

QLineEdit* campoDeDialogoDeColumna(QWidget* parent, const QString& clave, const QString& hint, const QString& inicial) {
    auto* campo = new QLineEdit(inicial, parent);
    campo->setObjectName(clave);
    campo->setPlaceholderText(hint);
    campo->setAccessibleName(hint);
    const TolvanColors c = TolvanColorsX::colors(parent);
    campo->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                        "QLineEdit:focus { border: 2px solid %3; }")
                             .arg(c.fondo.name(), c.divisor.name(), c.acento.name()));
    // Focus is requested on the next pass of the event loop, after the caller has finished placing
    // the field. Using `campo` as context drops the call if the field is destroyed first.
    QTimer::singleShot(0, campo, [campo] { campo->setFocus(Qt::OtherFocusReason); });
    return campo;
}

// The body's layout must be a QVBoxLayout, as the cast is unchecked. Each piece goes just before
// the last item, so successive calls stack pieces in call order above it.
void ponerSobreLosBotones(QWidget* cuerpo, QWidget* pieza) {
    auto* v = static_cast<QVBoxLayout*>(cuerpo->layout());
    v->insertWidget(v->count() - 1, pieza);
}

BotonDeAlerta botonDeDialogo(const QString& texto, const QString& clave, bool valor, bool relleno) {
    BotonDeAlerta b;
    b.texto = texto;
    b.clave = clave;
    b.valor = valor;
    b.relleno = relleno;
    return b;
}

QCoro::Task<std::optional<QString>> showBoardTextPrompt(QWidget* context, QString titulo, QString hint,
                                                        QString inicial) {
    // Starts as `inicial` because `textChanged` is connected after the field is filled; confirming
    // without typing must still answer the initial text.
    auto texto = std::make_shared<QString>(inicial);
    CapaModal::Opciones o;
    o.clave = QStringLiteral("texto-de-tablero");
    o.ancho = 400;
    auto constructor = [titulo, hint, inicial, texto](QWidget* tarjeta) {
        const std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("texto-de-tablero-cancelar"), false, false),
            botonDeDialogo(QStringLiteral("Guardar"), QStringLiteral("texto-de-tablero-guardar"), true, true)};
        QWidget* cuerpo = contenidoDeAlerta(tarjeta, titulo, QString(), botones);
        QLineEdit* campo = campoDeDialogoDeColumna(cuerpo, QStringLiteral("texto-de-tablero-campo"), hint, inicial);
        QObject::connect(campo, &QLineEdit::textChanged, campo, [texto](const QString& t) { *texto = t; });
        // Enter closes the layer with true, which the check after the wait reads as a
        // confirmation.
        QObject::connect(campo, &QLineEdit::returnPressed, campo, [campo] {
            if (CapaModal* capa = CapaModal::de(campo)) capa->cerrar(true);
        });
        ponerSobreLosBotones(cuerpo, campo);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means the layer closed without an answer, and is treated like "Cancelar". A
    // confirmed empty text is still returned as an empty string, not as nothing.
    if (!valor.isValid() || !valor.toBool()) co_return std::nullopt;
    co_return *texto;
}

namespace {

// A row of the six swatches; `elegir` runs with a swatch's colour when it is tapped.
QWidget* filaDeMuestras(QWidget* parent, double lado, const std::optional<QString>& elegida,
                        std::function<void(const QString&)> elegir) {
    auto* fila = new QWidget(parent);
    fila->setObjectName(QStringLiteral("muestras-de-color"));
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    // Makes up for the margin each 44 wide hit area leaves around its circle, so circles end up 10
    // apart: a side of 34 gives spacing 0 (5 + 5), and 38 gives 4 (3 + 3 + 4). Smaller sides are
    // clamped to 0.
    h->setSpacing(std::max(0, int(10 - (44 - lado))));
    for (const QString& hex : coloresDeColumna()) {
        auto* m = new MuestraDeColor(hex, lado, fila);
        // An empty `elegida` equals no colour, so no swatch is ringed.
        m->setElegida(elegida == hex);
        QObject::connect(m, &QAbstractButton::clicked, fila, [elegir, hex] { elegir(hex); });
        h->addWidget(m);
    }
    h->addStretch(1);
    return fila;
}

}  // namespace

QCoro::Task<std::optional<QString>> showNewStatePrompt(QWidget* context, ModeloDelTablero& modelo) {
    // The model can be destroyed while the dialog is open, so it is watched by a QPointer. The
    // toaster is looked up now, so `context` is not needed after the wait.
    QPointer<ModeloDelTablero> vivo(&modelo);
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    auto nombre = std::make_shared<QString>();
    auto color = std::make_shared<QString>(colorDeColumnaNueva());
    CapaModal::Opciones o;
    o.clave = QStringLiteral("nueva-columna");
    o.ancho = 420;
    auto constructor = [nombre, color](QWidget* tarjeta) {
        const std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("nueva-columna-cancelar"), false, false),
            botonDeDialogo(QStringLiteral("Crear"), QStringLiteral("nueva-columna-crear"), true, true)};
        QWidget* cuerpo = contenidoDeAlerta(tarjeta, QStringLiteral("Nueva columna"), QString(), botones);
        QLineEdit* campo = campoDeDialogoDeColumna(cuerpo, QStringLiteral("nueva-columna-nombre"),
                                                   QStringLiteral("Ej. En revisión, Bloqueado…"), {});
        QObject::connect(campo, &QLineEdit::textChanged, campo, [nombre](const QString& t) { *nombre = t; });
        ponerSobreLosBotones(cuerpo, campo);
        auto* rotulo = new QLabel(QStringLiteral("Color"), cuerpo);
        rotulo->setObjectName(QStringLiteral("nueva-columna-color"));
        rotulo->setProperty("estilo", QStringLiteral("secundario"));
        ponerSobreLosBotones(cuerpo, rotulo);
        QWidget* muestras = nullptr;
        muestras = filaDeMuestras(cuerpo, 34, *color, [color, cuerpo](const QString& hex) {
            *color = hex;
            // Refreshes all swatches, not just the tapped one, so that the previous choice loses
            // its ring.
            for (auto* m : cuerpo->findChildren<MuestraDeColor*>()) m->setElegida(m->hex() == hex);
        });
        ponerSobreLosBotones(cuerpo, muestras);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    const QString limpio = nombre->trimmed();
    // `vivo` is tested before it is used to create the label. A name of only spaces trims to empty
    // and ends here without a message, the dialog having already closed.
    if (!valor.isValid() || !valor.toBool() || limpio.isEmpty() || !vivo) co_return std::nullopt;
    auto creacion = vivo->crearEtiqueta(limpio, *color);
    const std::optional<QString> id = co_await creacion;
    // The toaster may have gone away during the waits, hence the `mounted()` check; a failed
    // creation then answers nothing silently.
    if (!id && toaster && toaster->mounted()) {
        OpcionesDeToast opciones;
        opciones.error = true;
        opciones.descripcion = QStringLiteral("Revisá la conexión y probá de nuevo.");
        opciones.duracion = 6000;
        auto copia = *toaster;
        copia.mostrar(QStringLiteral("No se creó la columna"), opciones);
    }
    co_return id;
}

QCoro::Task<std::optional<QString>> showStateColorPicker(QWidget* context, std::optional<QString> actual) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("color-de-la-columna");
    o.ancho = 400;
    auto constructor = [actual](QWidget* tarjeta) {
        QWidget* cuerpo = contenidoDeAlerta(tarjeta, QStringLiteral("Color de la columna"), QString(), {});
        // A tap closes the layer with the colour text as its result, so there is no confirm
        // button. Tapping the current colour answers it too, and callers cannot assume the value
        // changed.
        QWidget* muestras = filaDeMuestras(cuerpo, 38, actual, [cuerpo](const QString& hex) {
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(hex);
        });
        ponerSobreLosBotones(cuerpo, muestras);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Closing without a tap leaves no colour text, which becomes an empty optional.
    if (!valor.isValid() || valor.toString().isEmpty()) co_return std::nullopt;
    co_return valor.toString();
}

}  // namespace tolvan
