/*
 * Builds the wide page in two steps: a function turns the inputs into a plan, and the widget
 * compares that plan with the last one to decide how much to rebuild. The setters and the two
 * observed values lead to `_construir`, which refreshes the load bar, the error notice and the
 * slots on every pass, but the header and the body only when the plan changed. The body is either
 * the slots or an embedded board; an embedded board carries the title in its own header, so the
 * page's header goes away.
 */
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/tableros/cabecera_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/orden_de_tabulacion.h"
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

const char* const kAyudaDeMiTablero =
    "Tus tareas asignadas en todos los grupos. Arrastrá una tarjeta para cambiarla de estado.";

// The board title measures its text in the plain face: a synthesised extra bold or a letter
// spacing would make it paint wider than it measured (and cut its end). Only a plain label
// title takes them.
QFont fuenteDeTitulo(const QFont& base, bool compacto, bool etiqueta) {
    QFont f = base;
    f.setPixelSize(compacto ? 17 : 20);
    // Compact wins over the label flag for the weight: at 17 px the title is Bold either way, and
    // at 20 px only a label gets ExtraBold.
    f.setWeight(compacto || !etiqueta ? QFont::Bold : QFont::ExtraBold);
    if (etiqueta) f.setLetterSpacing(QFont::AbsoluteSpacing, compacto ? -0.2 : -0.3);
    return f;
}

// A piece built again leaves the page at once and goes later: the change may come from one of
// its own buttons.
void soltar(QWidget* pieza) {
    pieza->hide();
    pieza->setParent(nullptr);
    pieza->deleteLater();
}

}  // namespace

// Touches no widget and keeps no state, which lets `_construir` compare its result with the
// previous plan.
PlanDelResumen planDelResumen(bool showStatus, bool panoramico, const std::optional<QString>& tableroEmbebido,
                              const std::vector<GroupBoardSummary>& grupos, const FotoDeSecciones& foto) {
    PlanDelResumen plan;
    // An id that no listed group has leaves `embebido` empty, so the page shows My board until
    // `setGroupBoards` brings that group and plans again.
    if (tableroEmbebido && !showStatus) {
        const auto it = std::find_if(grupos.begin(), grupos.end(),
                                     [&](const GroupBoardSummary& g) { return g.id == *tableroEmbebido; });
        if (it != grupos.end()) plan.embebido = *it;
    }
    const bool enMiTablero = !showStatus;
    // The conditional binds last: both flags together give 12, anything else 24.
    plan.margenDelTablero = panoramico && enMiTablero ? 12 : 24;
    plan.sinLimite = panoramico && enMiTablero;
    if (showStatus) {
        plan.titulo = foto.tieneEquipos ? QStringLiteral("Equipo") : QStringLiteral("Estado");
        plan.subtitulo = foto.tieneEquipos ? QStringLiteral("Los equipos de tu organización, con su gente y sus tareas")
                                           : QStringLiteral("La disponibilidad de tus contactos");
        return plan;
    }
    plan.miTablero = true;
    plan.titulo = QStringLiteral("Mi tablero");
    plan.abiertas = abiertasDelTablero(misAbiertas(foto), true);
    plan.compacto = panoramico;
    // In panoramic mode the same sentence moves from the visible subtitle to the title's help;
    // outside it `ayuda` stays empty.
    if (panoramico) plan.ayuda = QString::fromUtf8(kAyudaDeMiTablero);
    plan.subtitulo = QString::fromUtf8(kAyudaDeMiTablero);
    plan.subtituloVisible = !panoramico;
    return plan;
}

// `foto_` starts as an empty snapshot and not as null, because the `_construir` at the end
// dereferences it before any `setFoto`. The two observed values are kept by reference and must
// outlive the page.
DesktopWorkspaceOverview::DesktopWorkspaceOverview(ValorObservable<bool>& panoramico,
                                                   ValorObservable<std::optional<QString>>& tableroEmbebido,
                                                   QWidget* parent)
    : QWidget(parent),
      panoramico_(panoramico),
      tableroEmbebido_(tableroEmbebido),
      foto_(std::make_shared<const FotoDeSecciones>()),
      contenido_(new QWidget(this)),
      columna_(new QVBoxLayout(contenido_)),
      barra_(new _InitialLoadBar(contenido_)),
      aviso_(new _ErrorNotice(contenido_)),
      ranuras_(new RanurasDeSeccion(contenido_)) {
    setObjectName(QStringLiteral("resumen-de-secciones"));
    contenido_->setObjectName(QStringLiteral("resumen-de-secciones.contenido"));
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    columna_->addWidget(barra_);
    columna_->addWidget(aviso_);
    columna_->addWidget(ranuras_, 1);
    connect(aviso_, &_ErrorNotice::alReintentar, this, &DesktopWorkspaceOverview::alActualizar);
    connect(ranuras_, &RanurasDeSeccion::alNuevaTarea, this, [this] { Q_EMIT onNuevaTarea(TaskWorkflow::pending); });
    panoramico_.alCambiar(this, [this](const bool&) { _construir(); });
    tableroEmbebido_.alCambiar(this, [this](const std::optional<QString>&) { _construir(); });
    _construir();
}

void DesktopWorkspaceOverview::setFoto(std::shared_ptr<const FotoDeSecciones> foto) {
    // Snapshots are compared by pointer, not by content: new data has to arrive in a new object,
    // and null keeps the current one.
    if (!foto || foto == foto_) return;
    foto_ = std::move(foto);
    _construir();
}

void DesktopWorkspaceOverview::setShowStatus(bool showStatus) {
    if (showStatus == showStatus_ && construido_) return;
    showStatus_ = showStatus;
    _construir();
}

void DesktopWorkspaceOverview::setGroupBoards(std::vector<GroupBoardSummary> grupos) {
    if (grupos == grupos_) return;
    grupos_ = std::move(grupos);
    _construir();
}

void DesktopWorkspaceOverview::setFabrica(FabricaDeTableroEmbebido* fabrica) {
    fabrica_ = fabrica;
    // Goes through `rehacerTablero` because a board already on show came from the previous
    // factory.
    rehacerTablero();
}

void DesktopWorkspaceOverview::rehacerTablero() {
    // Both resets are needed: clearing `construido_` forces the rebuild though the plan is equal,
    // and clearing `embebidoMostrado_` keeps `construirCuerpo` from taking its same-group
    // shortcut.
    embebidoMostrado_.reset();
    construido_ = false;
    _construir();
}

void DesktopWorkspaceOverview::_construir() {
    const FotoDeSecciones& f = *foto_;
    PlanDelResumen plan = planDelResumen(showStatus_, panoramico_.valor(), tableroEmbebido_.valor(), grupos_, f);
    // Done before the comparison, so that gaining or losing the factory counts as a change of plan
    // and My board's header follows it.
    if (!fabrica_) plan.embebido.reset();
    // Compared before `plan_` is overwritten; `construido_` makes the first pass build even if the
    // plan equals a default one.
    const bool cambio = !construido_ || !(plan == plan_);
    plan_ = std::move(plan);
    construido_ = true;
    barra_->setCarga(f.loading, f.loaded);
    aviso_->setVisible(f.error.has_value());
    if (f.error) aviso_->setTexto(*f.error);
    ranuras_->setFoto(f);
    ranuras_->mostrar(ranuraDeSeccion(showStatus_, f.tieneEquipos));
    // The header and the embedded board are built again only when what they show changes:
    // a reload keeps the focus where it is.
    if (cambio) {
        construirCabecera();
        construirCuerpo();
        // A header built again would come after the board below it for Tab.
        ordenarTabulacion(*this, {cabecera_, aviso_, ranuras_, marco_});
    }
    // Runs on every pass, after `plan_` is set, since the width limit comes from
    // `plan_.sinLimite`.
    colocar();
}

void DesktopWorkspaceOverview::construirCabecera() {
    if (cabecera_) soltar(cabecera_);
    cabecera_ = nullptr;
    // With a board embedded `cabecera_` stays null, and so does what `cabecera()` returns; the
    // title control is made in `construirCuerpo` and handed to the board.
    if (plan_.embebido) return;
    CabeceraDeTablero::Datos datos;
    datos.compacta = false;
    datos.bajada = plan_.subtitulo;
    if (plan_.miTablero) {
        datos.titulo = _titulo(plan_.titulo, plan_.abiertas, plan_.compacto, true, std::nullopt, plan_.ayuda);
        auto* nueva = new QPushButton(QStringLiteral("Nueva tarea"));
        nueva->setObjectName(QStringLiteral("mi-tablero-nueva-tarea"));
        nueva->setProperty("estilo", QStringLiteral("relleno"));
        nueva->setCursor(Qt::PointingHandCursor);
        nueva->setMinimumHeight(40);
        nueva->setIconSize(QSize(18, 18));
        nueva->setIcon(icono("add", RanuraDeColor::sobreAcento, nueva));
        connect(nueva, &QPushButton::clicked, this, [this] { Q_EMIT onNuevaTarea(TaskWorkflow::pending); });
        datos.botones = {nueva, new BotonPanoramico(panoramico_), _recargar()};
    } else {
        auto* titulo = new QLabel(plan_.titulo);
        titulo->setObjectName(QStringLiteral("resumen-de-secciones.titulo"));
        titulo->setFont(fuenteDeTitulo(titulo->font(), false, true));
        datos.titulo = titulo;
        datos.botones = {_recargar()};
    }
    cabecera_ = new CabeceraDeTablero(std::move(datos), contenido_);
    cabecera_->bajada()->setVisible(plan_.subtituloVisible);
    columna_->insertWidget(0, cabecera_);
}

void DesktopWorkspaceOverview::construirCuerpo() {
    const std::optional<QString> id =
        plan_.embebido ? std::optional<QString>(plan_.embebido->id) : std::optional<QString>();
    const bool panoramico = panoramico_.valor();
    // Toggling panoramic mode, for example, changes `sinLimite`, so the plan differs and this
    // runs, yet the board stays in place and only its margins switch between 0 and 24, 16, 24, 24.
    // `marco_` is checked too because having no embedded group also matches an empty
    // `embebidoMostrado_`.
    if (id == embebidoMostrado_ && marco_) {
        // The same group: only the frame's padding follows panoramic mode.
        marco_->layout()->setContentsMargins(panoramico ? QMargins() : QMargins(24, 16, 24, 24));
        return;
    }
    if (marco_) soltar(marco_);
    marco_ = nullptr;
    embebidoMostrado_ = id;
    ranuras_->setVisible(!id);
    if (!id || !fabrica_) return;
    const GroupBoardSummary& g = *plan_.embebido;
    // The compact 17 px title in both modes, with the group's avatar and no help line.
    QWidget* titulo = _titulo(groupBoardTitle(g.name), abiertasDelTablero(g.openTasks, false), true, false, g.avatarUrl,
                              std::nullopt);
    marco_ = new QWidget(contenido_);
    // Switching groups builds a new board.
    marco_->setObjectName(QStringLiteral("tablero-embebido-") + *id);
    auto* capas = new QVBoxLayout(marco_);
    capas->setContentsMargins(panoramico ? QMargins() : QMargins(24, 16, 24, 24));
    // The factory takes the title and returns the finished board; the layout makes it a child of
    // `marco_`, so releasing the frame releases the board.
    capas->addWidget(fabrica_->tableroDeGrupo(*id, titulo));
    columna_->addWidget(marco_, 1);
}

QWidget* DesktopWorkspaceOverview::_titulo(const QString& titulo, const std::optional<QString>& abiertas, bool compacto,
                                           bool mio, const std::optional<QString>& avatar,
                                           const std::optional<QString>& ayuda) {
    TituloSelectorDeTablero::Datos datos;
    datos.titulo = titulo;
    datos.abiertas = abiertas;
    datos.mio = mio;
    datos.avatarUrl = avatar;
    // Passed as not a label, so it gets plain Bold without letter spacing and measures as it
    // paints.
    datos.estilo = fuenteDeTitulo(font(), compacto, false);
    datos.ayuda = ayuda;
    datos.clave = QString::fromLatin1(kAnclaDelSelector);
    auto* control = new TituloSelectorDeTablero(std::move(datos));
    connect(control, &TituloSelectorDeTablero::tocado, this, &DesktopWorkspaceOverview::onElegirTablero);
    return control;
}

QWidget* DesktopWorkspaceOverview::_recargar() {
    auto* boton = new QToolButton;
    boton->setObjectName(QStringLiteral("resumen-de-secciones.actualizar"));
    boton->setProperty("estilo", QStringLiteral("icono"));
    boton->setCursor(Qt::PointingHandCursor);
    boton->setMinimumSize(44, 44);
    boton->setIconSize(QSize(20, 20));
    boton->setIcon(icono("refresh", RanuraDeColor::textoSecundario, boton));
    boton->setToolTip(QStringLiteral("Actualizar"));
    boton->setAccessibleName(QStringLiteral("Actualizar"));
    connect(boton, &QToolButton::clicked, this, &DesktopWorkspaceOverview::alActualizar);
    return boton;
}

void DesktopWorkspaceOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocar();
}

void DesktopWorkspaceOverview::colocar() {
    // Stretched across, at most 1680 wide, centred at the top.
    const int ancho = plan_.sinLimite ? width() : std::min(width(), kAnchoMaximo);
    contenido_->setGeometry((width() - ancho) / 2, 0, ancho, height());
}

}  // namespace tolvan
