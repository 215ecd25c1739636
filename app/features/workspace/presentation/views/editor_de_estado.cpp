/*
 * Builds the form that creates or edits an availability option, after the free functions that
 * check its fields and derive its colours. One HSV value feeds the wheel, slider, swatches and
 * preview; a change of colour stores it and then refreshes those views, and the code field is
 * rewritten unless the change was typed there. Saving works from the text of the two fields,
 * checks it against the controller's current snapshot and awaits the write. All sections must be
 * built before the fields are connected and first refreshed, because the handlers reach widgets of
 * several sections. The last function hosts the editor in a modal layer and completes when that
 * closes.
 */
#include "features/workspace/presentation/views/editor_de_estado.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/secciones/detalle_adaptativo.h"

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

std::optional<QString> errorDeNombreDeEstado(const QString& texto, const std::vector<AvailabilityOption>& opciones,
                                             const std::optional<QString>& editadaId) {
    const QString nombre = texto.trimmed();
    if (nombre.isEmpty()) return QStringLiteral("Escribí un nombre.");
    const QString buscado = nombre.toLower();
    for (const AvailabilityOption& o : opciones) {
        // The edited option is skipped by id, so saving it under its own name passes. For a new
        // option, " concentrado " is trimmed and lower-cased and so collides with an existing
        // "Concentrado".
        if (editadaId && o.id == *editadaId) continue;
        if (o.name.toLower() == buscado) return QStringLiteral("Ese nombre ya existe.");
    }
    return std::nullopt;
}

std::optional<QString> errorDeCodigoDeEstado(const QString& texto) {
    if (colorFromHex(texto)) return std::nullopt;
    return QStringLiteral("Usá el formato #RRGGBB.");
}

std::optional<ColorHsv> colorDeCodigoTecleado(const QString& texto, const ColorHsv& actual) {
    const std::optional<QColor> color = colorFromHex(texto);
    if (!color) return std::nullopt;
    return ColorHsv::de(*color, actual.h);
}

ColorHsv colorInicialDeEstado(const std::optional<AvailabilityOption>& option, const QColor& acento) {
    if (option) {
        if (const std::optional<QColor> color = colorFromHex(option->color)) return ColorHsv::de(*color);
    }
    // Only this fallback is raised to full brightness; a colour read from the option keeps its
    // own, even one below the slider's minimum.
    ColorHsv inicial = ColorHsv::de(acento);
    inicial.v = 1;
    return inicial;
}

// The limit applies to what is shown, not to the stored colour: a typed "#000000" has value 0 and
// puts the slider at 10, while the colour stays black.
double brilloDeEstado(const ColorHsv& color) { return std::clamp(color.v, kBrilloMinimo, 1.0); }

QString textoDeMuestraDeEstado(const QString& usuario, const QString& nombre, const ColorHsv& color) {
    const QString estado = nombre.trimmed().isEmpty() ? QStringLiteral("estado sin nombre") : nombre.trimmed();
    // The three strings go into a single arg() call, which replaces all the markers in one pass;
    // with chained calls, a "%2" inside a user's name would be taken for a marker.
    return QStringLiteral("Así se va a ver: %1, %2, color %3").arg(usuario, estado, colorToHex(color.color()));
}

// The position in this list gives each swatch the number in its object name, from estado-color-1
// to estado-color-7, so reordering the colours renames the buttons.
std::array<QColor, 7> muestrasDeEstado(const TolvanColors& c) {
    return {c.verde, c.azul, c.rojo, c.naranja, c.magenta, c.amarillo, c.textoSecundario};
}

namespace {

constexpr int kMargen = 20;
constexpr int kRuedaMaxima = 232;
// The page is laid out to fit, unscrolled, in the dialog of a window 820 high.
constexpr int kEntreBloques = 8;
constexpr int kLadoDeMuestra = 40;
constexpr int kAltoDeBrillo = 32;

// The colour is written into the label's own style sheet as "#RRGGBB" when the label is made;
// alpha is not carried over.
QLabel* texto(const QString& contenido, int px, QFont::Weight peso, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(contenido, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(peso);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

// Starts hidden, so the layout gives the message no room until mostrarError shows it. `clave`
// becomes the object name.
QLabel* errorDeCampo(QWidget* parent, const QString& clave) {
    auto* l = texto(QString(), 12, QFont::Normal, TolvanColorsX::colors(parent).peligro, parent);
    l->setObjectName(clave);
    l->setWordWrap(true);
    l->hide();
    return l;
}

void decorarCampo(QLineEdit* campo) {
    const TolvanColors c = TolvanColorsX::colors(campo);
    campo->setMinimumHeight(44);
    campo->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 12px; padding: 8px 10px; font-size: 15px; }"
                                        " QLineEdit:focus { border: 2px solid %4; }")
                             .arg(c.superficieAlta.name(), c.texto.name(), c.divisor.name(), c.acento.name()));
    // The style sheet above sets the colour of the typed text; the placeholder gets its dimmer one
    // through the palette.
    QPalette pal = campo->palette();
    pal.setColor(QPalette::PlaceholderText, c.textoSecundario);
    campo->setPalette(pal);
}

// Serves for clearing too: without an error the label is emptied and hidden, so calling this after
// every check removes the message of an earlier failure.
void mostrarError(QLabel* etiqueta, const std::optional<QString>& error) {
    etiqueta->setText(error.value_or(QString()));
    etiqueta->setVisible(error.has_value());
}

// One swatch: a disc in its colour, ringed in the accent while it is the chosen colour.
class Muestra final : public QAbstractButton {
public:
    Muestra(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kLadoDeMuestra, kLadoDeMuestra);
        setToolTip(colorToHex(color));
        setAccessibleName(colorToHex(color));
        // A click toggles a checkable button before `clicked` is emitted, so clicking the chosen
        // swatch first unchecks it. The click handler ends in mostrarColor, which sets the checked
        // state of every swatch again from the current colour.
        setCheckable(true);
    }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centro = QRectF(rect()).center();
        // Keyboard focus draws the same ring as being chosen. With radius 19 and a 2 px pen the
        // ring reaches 20 px from the centre, exactly half of the 40 px side; a larger radius or
        // pen would be cut off.
        if (isChecked() || hasFocus()) {
            p.setPen(QPen(c.acento, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centro, 19, 19);
        }
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(color_);
        p.drawEllipse(centro, 15, 15);
    }

private:
    QColor color_;
};

}  // namespace

_CreateStatus::_CreateStatus(MobileWorkspaceController& controller, std::optional<AvailabilityOption> option,
                             QWidget* parent)
    : QWidget(parent), controller_(controller), option_(std::move(option)) {
    setObjectName(QStringLiteral("estado-editor"));
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    // The colour is set once, from the theme the editor opens with.
    _hsv = colorInicialDeEstado(option_, c.acento);
    // The form of the enclosing layer decides between a back arrow and a close cross. An editor
    // without a parent or outside any layer counts as a page.
    const CapaModal* capa = parent ? CapaModal::de(parent) : nullptr;
    const bool esPagina = !capa || capa->opciones().forma == CapaModal::Forma::pagina;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(construirBarra(esPagina));
    auto* desplazable = new QScrollArea(this);
    desplazable->setObjectName(QStringLiteral("estado-editor-desplazable"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->viewport()->setAutoFillBackground(false);
    auto* cuerpo = new QWidget(desplazable);
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(kMargen, 4, kMargen, 12);
    columna->setSpacing(kEntreBloques);
    // The preview built after this reads hsv() for the avatar's status colour, so _hsv has to be
    // set before the sections are built.
    columna->addWidget(construirNombre());
    columna->addWidget(construirMuestra());
    columna->addWidget(construirColores());
    columna->addWidget(construirCodigo());
    columna->addStretch(1);
    desplazable->setWidget(cuerpo);
    // The scroll area turns on background filling for the widget put in it: the page shows the
    // card's ground, as its bar and foot do.
    cuerpo->setAutoFillBackground(false);
    v->addWidget(desplazable, 1);
    // The controller's error and the save button stay under the page, in view however far
    // it is scrolled or whatever checks it shows.
    auto* pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("estado-editor-pie"));
    auto* abajo = new QVBoxLayout(pie);
    abajo->setContentsMargins(kMargen, 8, kMargen, 16);
    abajo->setSpacing(8);
    error_ = errorDeCampo(pie, QStringLiteral("estado-editor-error"));
    abajo->addWidget(error_);
    guardar_ = new QPushButton(pie);
    guardar_->setObjectName(QStringLiteral("estado-guardar"));
    guardar_->setMinimumHeight(48);
    guardar_->setCursor(Qt::PointingHandCursor);
    guardar_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                           " font-size: 15px; font-weight: 600; padding: 0 16px; }"
                                           " QPushButton:disabled { background: %3; color: %4; }"
                                           " QPushButton:focus { border: 2px solid %5; }")
                                .arg(c.acento.name(), c.sobreAcento.name(), c.superficieAlta.name(),
                                     c.textoSecundario.name(), c.texto.name()));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(guardar_, &QPushButton::clicked, this, [this] { guardar(); });
    abajo->addWidget(guardar_);
    v->addWidget(pie);

    // Connected only now because _onNameChanged writes to the counter and the preview, which
    // belong to different sections. The setText in construirNombre therefore reached no handler,
    // and the explicit calls below do the first refresh.
    connect(_name, &QLineEdit::textChanged, this, &_CreateStatus::_onNameChanged);
    // textEdited fires for the user's typing but not for setText. With textChanged, each code
    // written by _setHsv would come back here and replace the exact HSV value with one re-read
    // from the rounded code.
    connect(_hex, &QLineEdit::textEdited, this, &_CreateStatus::_onHexChanged);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &_CreateStatus::seguirAlController);
    // guardar sends the text of this field, so it must hold a valid code from the start, even if
    // the user never touches the colour.
    _hex->setText(colorToHex(hsv().color()));
    mostrarColor();
    _onNameChanged();
    seguirAlController();
}

// Child widgets are deleted later, in the QWidget destructor, when the members of this class are
// already gone. A signal from the field at that point must no longer reach _onNameChanged.
_CreateStatus::~_CreateStatus() {
    // The name's listener goes before the field.
    if (_name) disconnect(_name, nullptr, this, nullptr);
}

QWidget* _CreateStatus::construirBarra(bool esPagina) {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("estado-editor-barra"));
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(8, 6, 16, 0);
    h->setSpacing(8);
    auto* cerrar = new QToolButton(barra);
    cerrar->setObjectName(QStringLiteral("estado-editor-cerrar"));
    const QString rotulo = esPagina ? QStringLiteral("Volver") : QStringLiteral("Cerrar");
    cerrar->setIcon(esPagina ? icono("arrow_back", RanuraDeColor::texto, barra)
                             : icono("close", RanuraDeColor::texto, barra));
    cerrar->setIconSize(QSize(24, 24));
    cerrar->setFixedSize(44, 44);
    cerrar->setAutoRaise(true);
    cerrar->setToolTip(rotulo);
    cerrar->setAccessibleName(rotulo);
    // The button only passes the wish on as a signal; whoever hosts the editor closes it, as
    // abrirEditorDeEstado does.
    connect(cerrar, &QToolButton::clicked, this, &_CreateStatus::alCerrar);
    h->addWidget(cerrar);
    auto* titulo = texto(option_ ? QStringLiteral("Editar estado") : QStringLiteral("Crear estado"), 18, QFont::Bold,
                         c.texto, barra);
    titulo->setObjectName(QStringLiteral("estado-editor-titulo"));
    h->addWidget(titulo, 1);
    return barra;
}

QWidget* _CreateStatus::construirNombre() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    auto* caja = new QWidget(this);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // The label, with the count of characters at its end.
    auto* cabeza = new QHBoxLayout;
    auto* etiqueta = texto(QStringLiteral("Nombre del estado"), 13, QFont::DemiBold, c.textoSecundario, caja);
    cabeza->addWidget(etiqueta, 1);
    contador_ = texto(QString(), 11, QFont::Normal, c.textoSecundario, caja);
    contador_->setObjectName(QStringLiteral("estado-nombre-contador"));
    contador_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cabeza->addWidget(contador_, 0, Qt::AlignRight | Qt::AlignVCenter);
    v->addLayout(cabeza);
    _name = new QLineEdit(caja);
    _name->setObjectName(QStringLiteral("estado-nombre"));
    _name->setAccessibleName(QStringLiteral("Nombre del estado"));
    _name->setPlaceholderText(QStringLiteral("Por ejemplo, Concentrado"));
    // The limit is set before the text, so an existing name of more than 32 characters is cut when
    // it is loaded, and the counter cannot go past "32/32".
    _name->setMaxLength(kLargoDeNombreDeEstado);
    _name->setText(option_ ? option_->name : QString());
    decorarCampo(_name);
    etiqueta->setBuddy(_name);
    v->addWidget(_name);
    errorDeNombre_ = errorDeCampo(caja, QStringLiteral("estado-nombre-error"));
    v->addWidget(errorDeNombre_);
    return caja;
}

QWidget* _CreateStatus::construirMuestra() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    muestra_ = new QWidget(this);
    muestra_->setObjectName(QStringLiteral("estado-muestra"));
    muestra_->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the background and the rounded corners to this box; a bare rule
    // would cascade to the labels and the avatar inside it.
    muestra_->setStyleSheet(
        QStringLiteral("#estado-muestra { background: %1; border-radius: 16px; }").arg(c.superficieAlta.name()));
    auto* h = new QHBoxLayout(muestra_);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(12);
    DatosDeAvatar datos;
    datos.radius = 24;
    datos.statusColor = hsv().color();
    avatar_ = UserAvatar::fromName(nombreDelUsuario(), datos, muestra_);
    avatar_->setObjectName(QStringLiteral("estado-muestra-avatar"));
    h->addWidget(avatar_);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* usuario = texto(nombreDelUsuario(), 15, QFont::DemiBold, c.texto, muestra_);
    textos->addWidget(usuario);
    nombreEnMuestra_ = texto(QString(), 13, QFont::Normal, c.textoSecundario, muestra_);
    nombreEnMuestra_->setObjectName(QStringLiteral("estado-muestra-nombre"));
    textos->addWidget(nombreEnMuestra_);
    h->addLayout(textos, 1);
    h->addWidget(texto(QStringLiteral("Así se va a ver"), 12, QFont::Normal, c.textoSecundario, muestra_), 0,
                 Qt::AlignRight | Qt::AlignVCenter);
    // Read out as one label.
    for (QWidget* hijo : muestra_->findChildren<QWidget*>()) hijo->setAccessibleName(QString());
    return muestra_;
}

QWidget* _CreateStatus::construirColores() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    auto* caja = new QWidget(this);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(6);
    v->addWidget(texto(QStringLiteral("Color del estado"), 14, QFont::Bold, c.texto, caja));
    auto* fila = new QHBoxLayout;
    fila->setSpacing(2);
    int n = 0;
    for (const QColor& color : muestrasDeEstado(c)) {
        auto* boton = new Muestra(color, caja);
        boton->setObjectName(QStringLiteral("estado-color-%1").arg(++n));
        // The colour is captured by copy because the array of swatches ends with the loop. The
        // current hue goes along for the grey swatch, which has none of its own and would
        // otherwise lose the hue chosen on the wheel.
        connect(boton, &QAbstractButton::clicked, this, [this, color] { _setHsv(ColorHsv::de(color, hsv().h)); });
        muestras_.push_back(boton);
        fila->addWidget(boton);
    }
    fila->addStretch(1);
    v->addLayout(fila);
    rueda_ = new ColorWheel(caja);
    rueda_->setObjectName(QStringLiteral("estado-ruleta"));
    // This is the largest size; resizeEvent shrinks the wheel when the editor is narrow.
    rueda_->setFixedSize(kRuedaMaxima, kRuedaMaxima);
    connect(rueda_, &ColorWheel::onChanged, this, &_CreateStatus::_setHsv);
    v->addWidget(rueda_, 0, Qt::AlignHCenter);
    auto* filaDeBrillo = new QHBoxLayout;
    filaDeBrillo->setSpacing(8);
    auto* sol = new QLabel(caja);
    sol->setPixmap(icono("brightness_6", RanuraDeColor::textoSecundario, caja).pixmap(20, 20));
    filaDeBrillo->addWidget(sol);
    filaDeBrillo->addWidget(texto(QStringLiteral("Brillo"), 14, QFont::Normal, c.texto, caja));
    brillo_ = new QSlider(Qt::Horizontal, caja);
    brillo_->setObjectName(QStringLiteral("estado-brillo"));
    brillo_->setAccessibleName(QStringLiteral("Brillo"));
    // The slider counts in whole percent, from 10 to 100. Setting the range moves its initial
    // value from 0 to 10 and emits valueChanged, so the connection has to come after it: _setHsv
    // would otherwise run while the code field does not exist yet.
    brillo_->setRange(static_cast<int>(kBrilloMinimo * 100), 100);
    brillo_->setFixedHeight(kAltoDeBrillo);
    connect(brillo_, &QSlider::valueChanged, this, [this](int valor) {
        // Only the brightness is replaced, so hue and saturation survive the drag; position 35
        // gives a value of 0.35.
        ColorHsv nuevo = hsv();
        nuevo.v = valor / 100.0;
        _setHsv(nuevo);
    });
    filaDeBrillo->addWidget(brillo_, 1);
    v->addLayout(filaDeBrillo);
    return caja;
}

QWidget* _CreateStatus::construirCodigo() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    auto* caja = new QWidget(this);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* etiqueta = texto(QStringLiteral("Código de color"), 13, QFont::DemiBold, c.textoSecundario, caja);
    v->addWidget(etiqueta);
    _hex = new QLineEdit(caja);
    _hex->setObjectName(QStringLiteral("estado-codigo"));
    _hex->setAccessibleName(QStringLiteral("Código de color"));
    _hex->setPlaceholderText(QStringLiteral("#53F745"));
    // The limit is longer than the seven characters of a code so that excess input reaches the
    // check. Cut at 7, a pasted "#53F74512" would turn into "#53F745" and pass unnoticed.
    _hex->setMaxLength(16);
    decorarCampo(_hex);
    etiqueta->setBuddy(_hex);
    v->addWidget(_hex);
    errorDeCodigo_ = errorDeCampo(caja, QStringLiteral("estado-codigo-error"));
    v->addWidget(errorDeCodigo_);
    return caja;
}

QString _CreateStatus::nombreDelUsuario() const {
    // The controller may have no person for the user; the preview then shows "Vos" instead of a
    // name.
    const std::optional<AvailabilityPerson> yo = controller_.me();
    return yo ? yo->name : QStringLiteral("Vos");
}

// Refreshes the preview and the counter but checks nothing: a name error from the last save stays
// visible until guardar runs again.
void _CreateStatus::_onNameChanged() {
    const QString nombre = _name->text().trimmed();
    nombreEnMuestra_->setText(nombre.isEmpty() ? QStringLiteral("Nombre del estado") : nombre);
    // Counts the untrimmed text, since that is what the field's maximum length limits: "  ab "
    // shows 5/32 while the preview shows "ab".
    contador_->setText(QStringLiteral("%1/%2").arg(_name->text().size()).arg(kLargoDeNombreDeEstado));
    muestra_->setAccessibleName(textoDeMuestraDeEstado(nombreDelUsuario(), _name->text(), hsv()));
}

void _CreateStatus::_onHexChanged(const QString& texto) {
    // Text that does not parse, such as a half-typed code, leaves the last good colour in place.
    // The field itself is not rewritten here, which would disturb the cursor and the letter case
    // while the user types.
    if (const std::optional<ColorHsv> color = colorDeCodigoTecleado(texto, hsv())) {
        _hsv = *color;
        mostrarColor();
    }
}

// The common way in for the swatches, the wheel and the slider. The value is stored as given and
// not re-read from the code, so the hue is not lost when the colour passes through a grey, whose
// code carries none.
void _CreateStatus::_setHsv(const ColorHsv& color) {
    _hsv = color;
    _hex->setText(colorToHex(color.color()));
    mostrarColor();
}

// Brings the views in line with _hsv without changing it or the code field, so both _setHsv and
// _onHexChanged can end with it.
void _CreateStatus::mostrarColor() {
    const ColorHsv color = hsv();
    rueda_->setValue(color);
    {
        // Without the blocker, setValue would emit valueChanged and call _setHsv with the rounded,
        // limited value. Typing "#000000" would move the slider to 10, raise the colour to a value
        // of 0.1 and overwrite the code being typed.
        const QSignalBlocker quieto(brillo_);
        // Rounding matters here: 0.29 * 100 comes out just under 29 in floating point, and plain
        // truncation would push the slider back to 28 while the user drags it.
        brillo_->setValue(static_cast<int>(std::lround(brilloDeEstado(color) * 100)));
    }
    brillo_->setAccessibleDescription(
        QStringLiteral("Brillo %1 por ciento").arg(std::lround(brilloDeEstado(color) * 100)));
    const QString codigo = colorToHex(color.color());
    // Compared by code, so a swatch is ringed however its colour was reached, typing included, and
    // tiny differences from the HSV conversion do not count. The cast holds because
    // construirColores puts nothing but Muestra objects in the list.
    for (QAbstractButton* b : muestras_) b->setChecked(colorToHex(static_cast<Muestra*>(b)->color()) == codigo);
    // Starts from the avatar's current data so that the radius and the other fields are kept and
    // only the status colour changes.
    DatosDeAvatar datos = avatar_->datos();
    datos.statusColor = color.color();
    avatar_->setDatos(datos);
    muestra_->setAccessibleName(textoDeMuestraDeEstado(nombreDelUsuario(), _name->text(), color));
}

void _CreateStatus::seguirAlController() {
    // The button and the error text are read from one snapshot, so they describe the same state.
    // This runs at construction and then at each `cambiado`.
    const std::shared_ptr<const FotoDeSecciones> foto = controller_.foto();
    guardar_->setEnabled(!foto->saving);
    guardar_->setText(foto->saving ? QStringLiteral("Guardando…")
                                   : (option_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar estado")));
    mostrarError(error_, foto->error);
}

void _CreateStatus::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Leaves out both side margins and 16 px more, then limits the side to 120..232. A width of
    // 480 gives 424 and so 232, 260 gives 204, and 150 gives 94 and so 120.
    const int lado = std::clamp(width() - 2 * kMargen - 16, 120, kRuedaMaxima);
    rueda_->setFixedSize(lado, lado);
}

QCoro::Task<void> _CreateStatus::guardar() {
    const std::shared_ptr<const FotoDeSecciones> foto = controller_.foto();
    // The button is disabled during a write, but this method is public and can be called directly;
    // the check keeps a second write from starting.
    if (foto->saving) co_return;
    const std::optional<QString> editada = option_ ? std::optional<QString>(option_->id) : std::nullopt;
    const std::optional<QString> malNombre = errorDeNombreDeEstado(_name->text(), foto->options, editada);
    // Checks the text and not _hsv, which still holds the last good colour when the text does not
    // parse; relying on it would save a colour other than the one in the field.
    const std::optional<QString> malCodigo = errorDeCodigoDeEstado(_hex->text());
    // Both results are shown before returning, so two bad fields are reported together and a
    // corrected one loses its old message.
    mostrarError(errorDeNombre_, malNombre);
    mostrarError(errorDeCodigo_, malCodigo);
    if (malNombre || malCodigo) co_return;
    const QString nombre = _name->text().trimmed();
    // A typed "#53f745" is sent as "#53F745", the form the checks and the messages use.
    const QString codigo = _hex->text().trimmed().toUpper();
    // The editor can be closed and deleted while the write runs. After the co_await only local
    // variables are used, and this guarded pointer tells whether the editor still exists.
    QPointer<_CreateStatus> vivo(this);
    bool ok = false;
    if (option_) {
        auto escritura = controller_.updateAvailability(option_->id, nombre, codigo);
        ok = co_await escritura;
    } else {
        auto escritura = controller_.createAvailability(nombre, codigo);
        ok = co_await escritura;
    }
    // A failed write emits nothing, so the editor stays open with what was typed; an error text in
    // the controller's snapshot appears through seguirAlController.
    if (ok && vivo) Q_EMIT vivo->guardado();
}

QCoro::Task<void> abrirEditorDeEstado(QWidget* contexto, MobileWorkspaceController& controller,
                                      std::optional<AvailabilityOption> option) {
    // The factory below captures this pointer and a copy of the option, so it does not depend on
    // the parameters of this function. The controller must outlive the editor, which keeps a
    // reference to it.
    MobileWorkspaceController* c = &controller;
    auto vista = [c, option](QWidget* caja) -> QWidget* {
        auto* editor = new _CreateStatus(*c, option, caja);
        // The layer is looked up when closing, because abrirDetalleAdaptativo returns it only
        // after it has been given the factory; when none is found, nothing happens. A successful
        // save closes with `true`, the bar's button without an argument.
        const auto cerrar = [editor] {
            if (CapaModal* capa = CapaModal::de(editor)) capa->cerrar(true);
        };
        QObject::connect(editor, &_CreateStatus::guardado, editor, cerrar);
        QObject::connect(editor, &_CreateStatus::alCerrar, editor, [editor] {
            if (CapaModal* capa = CapaModal::de(editor)) capa->cerrar();
        });
        return editor;
    };
    CapaModal* capa = abrirDetalleAdaptativo(contexto, vista, 480, QStringLiteral("estado-editor-capa"));
    // Without a layer there is nothing to wait for, and the task completes at once.
    if (!capa) co_return;
    // Awaited only for its timing: the result is dropped, so the caller learns that the editor has
    // closed but not whether anything was saved.
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan
