#pragma once

// The message list of the open chat, virtual: anchored at the newest message, it lays out
// and paints only the rows in and near the viewport, from the feed view-model's typed
// snapshots. Each row is laid out once per message revision, row decision and width; rows
// never laid out count with an estimated height until they come near the viewport. No
// widget is made per message.

#include "core/tabla_por_partes.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"
#include "features/workspace/presentation/widgets/feed/feed_navigator.h"
#include "features/workspace/presentation/widgets/feed/gestos_de_fila.h"
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/feed/reglas_del_feed.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QElapsedTimer>
#include <QFont>
#include <QRegion>
#include <QTimer>
#include <QTimeZone>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QRect;
class QVariantAnimation;

namespace tolvan {

class AnimacionesDelFeed;
class BotonAlFondo;
class FotosDelFeed;
class NotasDelFeed;

class ChatFeed : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr double kAltoEstimado = 60;
    static constexpr double kEspacioAbajo = 8;
    static constexpr double kEspacioArriba = 16;
    // The corners of the typing bubble.
    static constexpr double kRadioDeEscritura = 18;

    explicit ChatFeed(QWidget* parent = nullptr);
    ~ChatFeed() override;

    // Settings changed together (a chat being opened: its model, whether it is a group, its
    // unread mark, its members) lay the rows out once, when the last batch on the feed ends,
    // instead of once per setting.
    class Lote {
    public:
        explicit Lote(ChatFeed& feed);
        ~Lote();
        Lote(const Lote&) = delete;
        Lote& operator=(const Lote&) = delete;

    private:
        ChatFeed& feed_;
    };

    // The clock of the long press, of the voice notes' drags and icon morphs, of the photos'
    // fades, the stickers' frames and the frames asked (the system's until set); what runs
    // on the old one is dropped.
    void setReloj(Clock& reloj);

    void setModelo(ModeloDelFeed* modelo);
    ModeloDelFeed* modelo() const { return modelo_; }
    void setEsGrupo(bool esGrupo);
    void setNoLeidos(std::optional<QString> primerNoLeidoId, int noLeidos);
    void setNombresDeMiembros(const QStringList& nombres);
    // The photos shown beside voice notes: the members' by user id (absolute addresses), and
    // the user's own for their notes.
    void setFotosDeAutores(QHash<QString, QString> deMiembros, std::optional<QString> mia);
    // What shows behind the rows (the pane's wallpaper), painted by the feed itself into the
    // zone asked (viewport coordinates) before anything else: the viewport is then opaque, so
    // a frame of something small in it repaints none of the widgets under it. Without one the
    // rows are painted over whatever is behind the feed.
    using PintorDelFondo = std::function<void(QPainter&, const QRect&)>;
    void setFondo(PintorDelFondo pintor);
    // Someone is typing in the open chat (none: nobody); the label shows in groups only.
    void setEscritura(std::optional<QString> etiqueta);
    // The position of the in-chat search's focused hit (none while the search is closed): a
    // collapsed run of notices that holds it shows open.
    void setBusquedaEnFoco(std::optional<int> posicion);
    std::optional<int> busquedaEnFoco() const { return busquedaEnFoco_; }
    // An older page of the chat is loading: a spinner stands above the oldest message.
    void setCargandoAnteriores(bool cargando);
    bool cargandoAnteriores() const { return cargandoAnteriores_; }
    // The to-bottom button (shown when the list is more than 300 px above the newest
    // message) and the typing bubble's box in viewport coordinates (empty when none).
    BotonAlFondo* botonAlFondo() const { return botonAlFondo_; }
    QRectF cajaDeEscritura() const;
    // Scrolls to the newest message over 250 ms.
    void irAlFinalAnimado();

    // Distance from the newest message's bottom edge up to the viewport's bottom edge.
    double desdeAbajo() const { return desdeAbajo_; }
    void desplazarA(double desdeAbajo);
    void irAlFinal() { desplazarA(0); }
    double altoTotal() const;
    // The largest distance from the bottom (the oldest message at the top).
    double maximo() const;

    // The chat's message ids, oldest first, as the feed shows them.
    QStringList ids() const;
    // Lays out the rows in the viewport (as a frame would, without painting) and notes their
    // ids: the rows that are built now.
    void construirVisibles();
    const QSet<QString>& construidos() const { return construidos_; }
    // The position of a message with a unique id, or -1.
    int posicionDe(const QString& id) const;
    // Centres a row with a unique id in the viewport; false when there is none.
    bool centrarEn(const QString& id);
    // The smallest move that shows that row whole; false when it has no unique row.
    bool mostrarEntero(const QString& id);
    FeedNavigator& navegador() { return navegador_; }
    // The message whose menu is open shows highlighted (empty: none).
    void setMensajeConMenu(const QString& id);
    const QString& mensajeConMenu() const { return conMenu_; }
    // The voice notes' playback snapshot and waveform drags; its changes repaint only the
    // rows of the notes they name.
    NotasDelFeed* notas() const { return notas_; }
    // The frames asked by what moves in view (photos fading in, animated stickers, the typing
    // dots, the spinner); nothing waits there once nothing moves.
    const AnimacionesDelFeed& animaciones() const { return *animaciones_; }
    // Repaints the row of that message when it is in view, and nothing else.
    void actualizarFila(const QString& id);
    // Repaints that zone of the note (its play/pause button, its waveform), when in view.
    void actualizarZonaDeNota(const QString& id, const QString& accion);
    // Repaints that rect (viewport coordinates) of the note's row, where the row is drawn.
    void actualizarEnFilaDeNota(const QString& id, const QRectF& rect);
    // The playing note moved on: its waveform and time repaint once what they show changes
    // (its played part by a pixel or more, or its time), not at every position the player
    // reports.
    void alAvanzarNota(const QString& id);
    // The tap zone of that action (and, when given, that data) in the message's row, in
    // viewport coordinates; none when the row has none or is out of view.
    std::optional<QRectF> zonaEn(const QString& id, const QString& accion,
                                 const std::optional<QString>& dato = std::nullopt);

    struct Estadisticas {
        int disposicionesVivas = 0;  // rows laid out and kept now
        int maxDisposicionesVivas = 0;
        int disposicionesHechas = 0;  // row layouts made so far
        int filasPintadas = 0;        // rows painted by the last frame
        int pinturas = 0;             // paint events so far
        int recargas = 0;             // full reloads (every row planned again) so far
        int filasRecorridas = 0;      // rows in view walked by the last frame
    };
    Estadisticas estadisticas() const;

    // ---- Selection, islands, hover actions, swipe, the rows as a reader walks them
    // (chat_feed_gestos.cpp) ----
    // The selected message ids (empty: selection mode is off). While selecting, a tap on a
    // message row toggles it instead of acting on the bubble, and selected rows are banded.
    void setSeleccionados(const QSet<QString>& ids);
    const QSet<QString>& seleccionados() const { return seleccionados_; }
    // The islands beside the only selected message (narrow layouts); none: no islands. The
    // islands' widget is made on first use (null before).
    void setIslas(const std::optional<OpcionesDeIslas>& opciones);
    IslasDelMensaje* islas() const { return islas_; }
    // The message whose hover actions show (the mouse is over its row), or empty, and their
    // buttons in viewport coordinates.
    const QString& conMouse() const { return conMouse_; }
    std::optional<AccionesConMouse> accionesConMouse();
    // The message being dragged with a finger or pen, and how far.
    const DeslizarParaResponder& deslizar() const { return deslizar_; }
    // The message rows in the viewport, newest first, and what a screen reader says of each:
    // author, text, time and, for my messages, the delivery state.
    struct FilaVisible {
        int posicion = -1;
        QString id;
        QRectF rect;  // viewport coordinates
    };
    std::vector<FilaVisible> filasVisibles();
    QString textoAccesible(int posicion) const;
    // The tasks made from the message at that position, each a line under its bubble.
    std::vector<TareaCreada> tareasCreadas(int posicion) const;
    // Whether the message at that position may be selected (an id and not a notice).
    bool seleccionable(int posicion) const;
    // The title of the notice block at that position (empty where there is none), and the
    // tap on a block's header: it opens a closed block and closes an open one.
    QString tituloDelBloque(int posicion) const;
    void alternarBloqueDeAvisos(const QString& clave);

Q_SIGNALS:
    // Selection mode: a tap on a selectable row.
    void alternarSeleccion(const QString& id);
    // The hover actions: react (the global position of the tap) and the message's options.
    void reaccionarPedido(const QString& id, const QPoint& global);
    void opcionesPedidas(const QString& id, const QPoint& global);
    // The islands: a quick reaction, more emojis, the task island.
    void reaccionRapida(const QString& id, const QString& emoji);
    void masEmojisPedidos(const QString& id);
    void tareaDeIslaPedida(const QString& id);

    // A tapped reply quote whose message is not in this chat (or cannot be reached).
    void citaNoEncontrada();
    // A message was double-clicked with the mouse: answer it.
    void responderA(const QString& id);
    // A tap on a zone of a bubble's content: the message, what the zone asks for and its
    // argument (an option id, an answer, …).
    void toqueEnContenido(const QString& messageId, const QString& accion, const QString& dato);
    // The secondary action on a message: a right click (or the menu key) there, or a long
    // press on its row, with the point of the screen where it happened (for a long press,
    // where it started). The screen opens the message's menu there or starts a selection.
    void menuPedido(const QString& messageId, const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sums of row heights, asked by index from the newest (q = n − 1 − position) and kept
    // by position, so that a new row at the bottom costs the same however long the chat.
    class Sumas {
    public:
        // The heights by position, oldest first.
        void reiniciar(const std::vector<double>& porPosicion);
        void sumar(int q, double delta);
        // One more row after the newest (it becomes q = 0).
        void agregar(double valor);
        double antesDe(int q) const;  // sum of [0, q)
        // The row at `y`: the last q with antesDe(q) <= y (0 above the first row); size()
        // when y is past the last row.
        int buscar(double y) const;
        int size() const { return static_cast<int>(arbol_.size()) - 1; }

    private:
        // The sum of the positions [0, m).
        double hasta(int m) const;

        std::vector<double> arbol_{0};
    };
    struct Disposicion {
        std::shared_ptr<const Message> mensaje;
        double ancho = 0;
        ReglasDelFeed::Fila fila;
        bool abierto = false;
        std::shared_ptr<const DisposicionDeFila> d;
    };
    struct Medida {
        std::shared_ptr<const Message> mensaje;
        double ancho = 0;
        ReglasDelFeed::Fila fila;
        double alto = 0;
    };

    void recargar();
    // An older page came in before the first row: only its rows and the seam are worked out
    // again; the other rows keep their decisions and heights, and the view stays in place.
    // False (nothing done) when the model's change is not exactly that.
    bool anteponer(const QStringList& insertadas);
    // (chat_feed_cambios.cpp) Messages changed in place: their rows and the decisions of
    // their neighbours are worked out again, and only the rows that look otherwise are
    // repainted (the whole view when a height changed). New messages after the newest row:
    // likewise, with the view kept where it is. False (nothing done) when the model's change
    // is not exactly that.
    bool cambiarEnSuSitio(const QStringList& cambiadas);
    bool agregarAbajo(const QStringList& insertadas);
    // Replaces the decisions of [desde, hasta] with `plan`; the rows that look otherwise go
    // into `tocadas`.
    void replanear(int desde, int hasta, const std::vector<ReglasDelFeed::Fila>& plan, QSet<int>& tocadas);
    // Repaints what the touched rows changed (they are laid out again when painted);
    // `altoAntes` is the content's height before the change.
    void rehacerTocadas(const QSet<int>& tocadas, double altoAntes, bool alFinal);
    // Drops the layouts and measures of a message that left its row.
    void olvidar(const Message* mensaje);
    // Repaints the row at that position when it is in view.
    void repintarPosicion(int p);
    // Visits the rows in the viewport from the bottom up, laying out those not laid out;
    // `visitar` gets the position, the row's bottom edge in viewport coordinates and its
    // layout.
    void recorrerVisibles(const std::function<void(int, double, const DisposicionDeFila&)>& visitar);
    // The same for the rows that reach into the band [arriba, abajo) of the viewport alone;
    // the rows below and above it are not laid out, and the anchor and the scroll bar stay.
    void recorrerFranja(double arriba, double abajo,
                        const std::function<void(int, double, const DisposicionDeFila&)>& visitar);
    // The row's top and bottom edges measured from the content's bottom edge.
    std::pair<double, double> extremosDe(int p) const;
    // The layout of the row at position p, made when none matches.
    std::shared_ptr<const DisposicionDeFila> disposicionDe(int p);
    double altoConocido(int p) const;
    void fijarAlto(int p, double alto);
    void actualizarBarra();
    void recordarAncla();
    double anchoDeFilas() const;
    // Space below the newest row (the typing bubble's slot included) and above the oldest
    // (the spinner's included).
    double espacioAbajo() const;
    double espacioArriba() const;
    double altoDeEscritura() const;
    // The position of the row under a viewport height, or -1.
    int filaEn(double y);
    // chat_feed_extras.cpp: they paint only when the exposed region reaches them.
    void pintarEscritura(QPainter& p, const TolvanColors& c, const QRegion& expuesta);
    void pintarSpinner(QPainter& p, const TolvanColors& c, const QRegion& expuesta);
    // The typing label's width and line height, measured once per label and font.
    struct MedidaDeEscritura {
        QString etiqueta;
        QFont base;
        double ancho = 0;
        double alto = 0;
        bool hecha = false;
    };
    const MedidaDeEscritura& medidaDeEscritura() const;
    // The older-page spinner's circle in viewport coordinates.
    QRectF rectDelSpinner() const;
    void seguirBoton();
    // chat_feed_gestos.cpp: what a press does in selection mode or on a hover button (true:
    // taken), the pointer events of hover and swipe, the islands' place, and the painting of
    // the band, the swipe and the hover buttons over a row.
    bool tomarPresion(QMouseEvent* event);
    bool eventoDeGesto(QEvent* event);
    // The long press: counted from a primary press on a message row that nothing else took
    // (a press on a button of the bubble acts at once and starts none); while selecting it
    // toggles the row, otherwise it is the row's secondary action. A release before it
    // fires is a tap, which toggles the row while selecting.
    void empezarPulsacion(int posicion, const QMouseEvent* event, bool enSeleccion);
    void pulsacionDelPuntero(QEvent* event);
    void alCumplirsePulsacion();
    void ubicarIslas();
    void pintarAlrededor(QPainter& p, int posicion, double fondo, const DisposicionDeFila& d);
    void pintarConMouse(QPainter& p);
    // A link preview was answered: the rows showing that address are laid out again.
    void rehacerFilasConEnlace(const QString& url);

    QPointer<ModeloDelFeed> modelo_;
    FeedNavigator navegador_{*this};
    QString conMenu_;
    // Unique ids and their positions minus basePosiciones_ (which grows with every page put
    // before the first row, so that the others need no update). In parts that grow one at a
    // time: a flood brings tens of thousands of ids.
    TablaPorPartes<QString, int> posiciones_;
    int basePosiciones_ = 0;
    QSet<QString> construidos_;
    std::vector<MensajeDelFeed> mensajes_;
    std::vector<ReglasDelFeed::Fila> plan_;
    std::vector<double> altos_;
    Sumas sumas_;
    QHash<const Message*, Medida> medidas_;
    QCache<const Message*, Disposicion> disposiciones_;
    CacheDeFormato formato_;
    ContextoDeFila ctx_;
    // The system's time zone as the last full reload read it (the days of the rows).
    QTimeZone zona_;
    std::optional<QString> primerNoLeidoId_;
    std::optional<int> busquedaEnFoco_;
    double desdeAbajo_ = 0;
    // The bottom-most visible row's id and how far the viewport's bottom is above its
    // bottom edge: kept across reloads so that rows added above or below do not move it.
    QString anclaId_;
    double anclaDesplazamiento_ = 0;
    int lotes_ = 0;
    bool recargaPendiente_ = false;
    bool actualizandoBarra_ = false;
    int disposicionesHechas_ = 0;
    int maxVivas_ = 0;
    int filasPintadas_ = 0;
    int pinturas_ = 0;
    int filasRecorridas_ = 0;
    int recargas_ = 0;
    PintorDelFondo fondo_;
    // The theme's colours of the last paint of the whole view, which a paint of part of it
    // uses; none before the first one and after a change of theme.
    std::optional<TolvanColors> coloresPintados_;
    // Extras around the rows.
    BotonAlFondo* botonAlFondo_ = nullptr;
    FotosDelFeed* fotos_ = nullptr;
    NotasDelFeed* notas_ = nullptr;
    AnimacionesDelFeed* animaciones_ = nullptr;
    // The left edge, in viewport coordinates, of the waveform being pressed or dragged.
    std::optional<double> ondaX_;
    // What the playing note's last repaint showed: where its played part ended in its
    // waveform, its time, and the part of the note's state it was painted from.
    struct AvanceMostrado {
        QString id;
        double x = 0;
        int segundos = 0;
        bool reproduciendo = false;
        double progreso = 0;
        std::optional<double> arrastre;
    };
    std::optional<AvanceMostrado> avanceMostrado_;
    QVariantAnimation* alFinal_ = nullptr;
    std::optional<QString> escritura_;
    mutable MedidaDeEscritura medidaDeEscritura_;
    bool cargandoAnteriores_ = false;
    // The phase of the typing dots and of the spinner.
    QElapsedTimer reloj_;
    DobleClic dobleClic_;
    QSet<QString> seleccionados_;
    IslasDelMensaje* islas_ = nullptr;
    bool islasQueridas_ = false;
    QString conMouse_;
    DeslizarParaResponder deslizar_;
    QPointF ultimoToque_;
    PulsacionLarga* pulsacion_ = nullptr;
    // The message the counting press is on, and whether it started while selecting.
    QString pulsado_;
    bool pulsadoEnSeleccion_ = false;
};

}  // namespace tolvan
