/*
 * Lets the user pick the chat that shared items go to. The top bar, the preview strip and the
 * search field are built once; reconstruir empties the area below them and refills it with the
 * chat list or a notice, plus a bottom bar for the chosen chat. It runs at construction, when the
 * search text changes, and through queued calls after a controller change or a tap on a row. The
 * choice lives in elegido_ as a chat id, empty for none, and the page hands it over when it
 * closes.
 */
#include "features/workspace/presentation/widgets/info/share_target_screen.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_pantallas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A strip on the surface colour with a divider line on one edge.
class Franja : public QWidget {
public:
    // true puts the line on the strip's top edge, for a bar below the content; false puts it on
    // the bottom edge, for a strip above it.
    Franja(bool lineaArriba, QWidget* parent) : QWidget(parent), arriba_(lineaArriba) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.fillRect(rect(), c.superficie);
        // The line lies inside the strip: for a height of 60 it is drawn at y 0 or y 59.
        p.fillRect(QRect(0, arriba_ ? 0 : height() - 1, width(), 1), c.divisor);
    }

private:
    bool arriba_;
};

// The 48 × 48 tile of the preview: rounded, raised colour, the icon in the secondary colour:
// notes when any item is text, else a video when the first is one, else a file.
QWidget* iconoDeVistaPrevia(const std::vector<SharedItem>& elementos, QWidget* padre) {
    // Text counts anywhere in the list, a video just in first place: video and text give the notes
    // icon, video and file the video icon, file and video the file icon. An empty list is not
    // asked for its front and ends with the file icon.
    bool hayTexto = false;
    for (const auto& e : elementos) hayTexto = hayTexto || e.tipo == TipoCompartido::texto;
    const bool video = !elementos.empty() && elementos.front().tipo == TipoCompartido::video;
    auto* tile = new QWidget(padre);
    tile->setObjectName(QStringLiteral("compartir-icono"));
    tile->setFixedSize(48, 48);
    tile->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the tile's object name, so it does not reach the icon inside; renaming
    // the tile means changing the selector too.
    tile->setStyleSheet(QStringLiteral("#compartir-icono { background: %1; border-radius: 12px; }")
                            .arg(TolvanColorsX::colors(padre).superficieAlta.name(QColor::HexArgb)));
    auto* centro = new QHBoxLayout(tile);
    centro->setContentsMargins(0, 0, 0, 0);
    const NombreDeIcono nombre = hayTexto ? NombreDeIcono("notes")
                                 : video  ? NombreDeIcono("videocam")
                                          : NombreDeIcono("insert_drive_file");
    centro->addWidget(new VistaDeIcono(nombre, 24, RanuraDeColor::textoSecundario, tile), 0, Qt::AlignCenter);
    return tile;
}

// Built from the items once, in the constructor; later rebuilds leave it alone.
QWidget* vistaPrevia(const std::vector<SharedItem>& elementos, QWidget* padre) {
    auto* franja = new Franja(false, padre);
    franja->setObjectName(QStringLiteral("compartir-vista-previa"));
    auto* fila = new QHBoxLayout(franja);
    fila->setContentsMargins(12, 12, 12, 12);
    fila->setSpacing(12);
    fila->addWidget(iconoDeVistaPrevia(elementos, franja));
    auto* resumen = piezas::etiqueta(resumenCompartido(elementos), 14, franja);
    resumen->setObjectName(QStringLiteral("compartir-resumen"));
    resumen->setWordWrap(true);
    // Measured from the font that etiqueta has already set, so it has to follow that call: a line
    // spacing of 17 gives 36. Text beyond that height is cut off.
    resumen->setMaximumHeight(resumen->fontMetrics().lineSpacing() * 2 + 2);  // at most two lines
    fila->addWidget(resumen, 1);
    return franja;
}

}  // namespace

// The items are moved into elementos_, so the body reads the member and not the parameter. campo_,
// buscador_ and cuerpo_ must all exist before the closing call to reconstruir, which uses the
// three of them.
ShareTargetScreen::ShareTargetScreen(WorkspaceController& controller, std::vector<SharedItem> elementos,
                                     QWidget* parent)
    : QWidget(parent), controller_(controller), elementos_(std::move(elementos)) {
    setObjectName(QStringLiteral("compartir"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* barra = new BarraDePagina(QStringLiteral("Enviar a…"), QStringLiteral("Cancelar"), this);
    // Closes with no chat id, which sets cancelling apart from the button of the bottom bar.
    connect(barra, &BarraDePagina::alVolver, this, [this] { cerrarSiSigueAbierta(this); });
    columna->addWidget(barra);
    columna->addWidget(vistaPrevia(elementos_, this));

    // The search field stays while the list below it is rebuilt, so it keeps its focus.
    buscador_ = new QWidget(this);
    auto* margen = new QVBoxLayout(buscador_);
    margen->setContentsMargins(12, 12, 12, 6);
    campo_ = new QLineEdit(buscador_);
    campo_->setObjectName(QStringLiteral("compartir-buscar"));
    campo_->setPlaceholderText(QStringLiteral("Buscar un chat…"));
    campo_->setAccessibleName(QStringLiteral("Buscar un chat"));
    piezas::ponerLupa(campo_);
    QFont f = campo_->font();
    f.setPixelSize(14);
    campo_->setFont(f);
    margen->addWidget(campo_);
    columna->addWidget(buscador_);

    // Holds what reconstruir replaces: the list or notice, and the bottom bar. The stretch gives
    // it the height left under the search field.
    cuerpo_ = new QVBoxLayout();
    cuerpo_->setContentsMargins(0, 0, 0, 0);
    cuerpo_->setSpacing(0);
    columna->addLayout(cuerpo_, 1);

    connect(campo_, &QLineEdit::textChanged, this, &ShareTargetScreen::reconstruir);
    // After the turn: the change may come while a row of the list is being tapped.
    connect(&controller_, &WorkspaceController::cambiado, this, [this] {
        // A rebuild already waiting will read the newest state, so further changes before it runs
        // add nothing.
        if (pendiente_) return;
        pendiente_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, vivo = QPointer<WorkspaceController>(&controller_)] {
                // Reset ahead of the check, so that returning early does not leave later changes
                // without a rebuild.
                pendiente_ = false;
                // A controller that went (or ended its session) meanwhile is not read.
                if (!vivo || vivo->disposed()) return;
                reconstruir();
            },
            Qt::QueuedConnection);
    });
    reconstruir();
}

void ShareTargetScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).fondo);
}

// Deletes the current rows and bar at once, so code running in one of their clicks has to queue
// this call. elegido_ is not touched: a chosen chat that leaves the list loses its bar, and gets
// it back if it returns.
void ShareTargetScreen::reconstruir() {
    piezas::vaciar(cuerpo_);
    // Asked for without the search text, because the field and the bar depend on all chats: a
    // search that leaves out the chosen chat does not take its bar away.
    const std::vector<ChatParaCompartir> todos = chatsParaCompartir(controller_, QString());
    // With no chats at all there is nothing to search, so the field is hidden, not deleted, and
    // keeps its text.
    buscador_->setVisible(!todos.empty());
    cuerpo_->addWidget(_lista(this), 1);
    // The bar shows only while the chosen chat is still in the controller's list.
    for (const auto& chat : todos)
        if (!elegido_.isEmpty() && chat.id == elegido_) {
            cuerpo_->addWidget(_barraDeEnvio(chat.nombre, this));
            break;
        }
}

// Returns one widget for the body: a notice when there is something to say, otherwise the scroller
// with a row per chat. The notice is worked out from the number of rows left after the search. A
// failed load adds the retry button and a load in progress the spinner.
QWidget* ShareTargetScreen::_lista(QWidget* padre) {
    const auto filas = chatsParaCompartir(controller_, campo_->text());
    const AvisoDeCompartir aviso = avisoDeCompartir(controller_, filas.size());
    if (aviso != AvisoDeCompartir::ninguno)
        return _aviso(textoDeAviso(aviso), aviso == AvisoDeCompartir::falloDeCarga, aviso == AvisoDeCompartir::cargando,
                      padre);
    auto* scroll = piezas::desplazable(padre);
    scroll->setObjectName(QStringLiteral("compartir-lista"));
    auto* lista = new QWidget(scroll);
    auto* col = new QVBoxLayout(lista);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(0);
    for (const auto& chat : filas) {
        FilaDePersona::Datos d;
        d.nombre = chat.nombre;
        d.subtitulo = chat.esGrupo ? QStringLiteral("Grupo") : QString();
        d.foto = chat.foto;
        d.radio = 20;
        // Groups get an icon as fallback; for the others the row makes the avatar from the name.
        if (chat.esGrupo) d.iconoDeRespaldo = NombreDeIcono("group");
        const bool elegido = chat.id == elegido_;
        if (elegido) d.iconoFinal = NombreDeIcono("check_circle");
        auto* fila = new FilaDePersona(d, lista);
        fila->setObjectName(QStringLiteral("compartir-chat-") + chat.id);
        // A click flips the checked state by itself, before elegir runs. The rebuild then sets it
        // again from elegido_, which is what decides.
        fila->setCheckable(true);
        fila->setChecked(elegido);
        fila->setAccessibleDescription(elegido ? QStringLiteral("Seleccionado") : QString());
        // The id is copied because filas ends with this method. elegir gets a reference to that
        // copy, which lives as long as the row's connection.
        connect(fila, &FilaDePersona::clicked, this, [this, id = chat.id] { elegir(id); });
        col->addWidget(fila);
    }
    col->addStretch(1);
    scroll->setWidget(lista);
    lista->setAutoFillBackground(false);  // the panel paints its own background
    return scroll;
}

// Works as a toggle with one choice at most: tapping A chooses A, tapping B moves the choice to B,
// and tapping B again clears it.
void ShareTargetScreen::elegir(const QString& chatId) {
    if (QWidget* foco = focusWidget()) foco->clearFocus();
    elegido_ = elegido_ == chatId ? QString() : chatId;
    // After the turn: the tapped row is replaced by the rebuild.
    QMetaObject::invokeMethod(
        this,
        [this, vivo = QPointer<WorkspaceController>(&controller_)] {
            // Does not use pendiente_, so a controller change in the same turn may cause a second
            // rebuild; that is harmless, as each starts from nothing.
            if (vivo && !vivo->disposed()) reconstruir();
        },
        Qt::QueuedConnection);
}

// Made anew by each rebuild that finds the chosen chat, with the name the controller gives at that
// moment.
QWidget* ShareTargetScreen::_barraDeEnvio(const QString& nombre, QWidget* padre) {
    auto* barra = new Franja(true, padre);
    barra->setObjectName(QStringLiteral("compartir-barra"));
    auto* fila = new QHBoxLayout(barra);
    fila->setContentsMargins(16, 10, 12, 10);
    fila->setSpacing(12);
    auto* elegido = piezas::etiqueta(nombre, 14, barra, 600);
    elegido->setObjectName(QStringLiteral("compartir-elegido"));
    elegido->setMinimumWidth(0);
    // The name's own width is ignored and it takes what the button leaves, so a long name cannot
    // widen the page.
    elegido->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(elegido, 1);
    auto* abrir = new QPushButton(QStringLiteral("›  Abrir chat"), barra);
    abrir->setObjectName(QStringLiteral("compartir-enviar"));
    abrir->setProperty("estilo", QStringLiteral("relleno"));
    abrir->setCursor(Qt::PointingHandCursor);
    // Reads elegido_ at the click, not when the bar is built, and closes the page with that id as
    // its result.
    connect(abrir, &QPushButton::clicked, this, [this] { cerrarSiSigueAbierta(this, elegido_); });
    fila->addWidget(abrir);
    return barra;
}

// Stacks the optional spinner, the text and the optional retry button. The stretches of 1 above
// and 2 below place the block higher than the middle: 300 spare pixels split into 100 and 200.
QWidget* ShareTargetScreen::_aviso(const QString& texto, bool conReintentar, bool conRuedita, QWidget* padre) {
    auto* w = new QWidget(padre);
    w->setObjectName(QStringLiteral("compartir-aviso"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    col->addStretch(1);
    if (conRuedita) {
        col->addWidget(new IndicadorDeCarga(w), 0, Qt::AlignHCenter);
        col->addSpacing(16);
    }
    auto* etiqueta = piezas::etiqueta(texto, 14, w, 400, true);
    etiqueta->setObjectName(QStringLiteral("compartir-aviso-texto"));
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->setWordWrap(true);
    col->addWidget(etiqueta);
    if (conReintentar) {
        col->addSpacing(8);
        auto* reintentar = new QPushButton(QStringLiteral("Reintentar"), w);
        reintentar->setObjectName(QStringLiteral("compartir-reintentar"));
        reintentar->setProperty("estilo", QStringLiteral("texto"));
        reintentar->setCursor(Qt::PointingHandCursor);
        // Changes nothing on the page itself; the notice is replaced when the controller signals a
        // change. As that rebuild is queued, this button is not deleted in the middle of its own
        // click.
        connect(reintentar, &QPushButton::clicked, this, [this] { controller_.loadFromBackend(); });
        col->addWidget(reintentar, 0, Qt::AlignHCenter);
    }
    col->addStretch(2);
    return w;
}

}  // namespace tolvan
