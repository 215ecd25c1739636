#pragma once

// The left column of the main screen: the chat list with its search, filters and archive,
// and the panels that take its place (new chat, archived chats, settings, own profile,
// starred messages). Which panel shows is the screen state's `leftPanelMode`; the sidebar
// keeps nothing of its own besides its widgets. Each panel has its header (title, back button)
// on wide windows only; below, the main screen's bar shows the title. Switching panels
// cross-fades them. Every action that leaves the column is a signal for the main screen.

#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tolvan {

class EstadoDePantallaPrincipal;
class MensajesDestacadosPanel;
class PanelDeAjustes;
class PanelDeListaDeChats;
class PanelDeNuevoChat;
class PanelDePerfil;
class WorkspaceController;

// A panel's header bar (the design's `_header`): 60 high on the surface colour, an optional
// back button "Atrás", the title in 20 points, weight 800, then the panel's own actions.
class CabeceraDePanel : public QWidget {
    Q_OBJECT

public:
    CabeceraDePanel(const QString& titulo, bool conAtras, QWidget* parent = nullptr);
    void agregarAccion(QWidget* accion);
    QToolButton* atras() const { return atras_; }

Q_SIGNALS:
    void atrasPedido();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QToolButton* atras_ = nullptr;
    QLabel* titulo_ = nullptr;
};

// The picture of the panel that leaves, laid over the one that comes and fading out.
class FundidoDePaneles : public QWidget {
    Q_OBJECT

public:
    FundidoDePaneles(QWidget* sobre, Clock& clock, QPixmap saliente, int64_t duracionMs);
    // How opaque the leaving picture is now (1 at the start, 0 at the end).
    double opacidad() const { return opacidad_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Clock& clock_;
    QPixmap saliente_;
    int64_t inicio_;
    int64_t duracion_;
    double opacidad_ = 1;
    Timer cuadros_;
};

class LeftSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int64_t kFundidoMs = 250;

    LeftSidebar(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                HoverChatListItem::FotoDeAvatar fotos = {}, QWidget* parent = nullptr);

    // The title of a mode; nothing for "chats" and for modes not listed.
    static std::optional<QString> panelTitle(const QString& modo);

    // Wide windows (above 900) show the panels' headers and the selected row.
    void setAncha(bool ancha);
    bool ancha() const { return ancha_; }
    // Whether the main menu offers "Vincular dispositivo".
    void setVincularDispositivo(bool disponible) { vincular_ = disponible; }
    // `showMainMenu`: opens the main menu under the anchor and acts on the choice.
    QMenu* showMainMenu(QWidget* ancla);

    // The mode whose panel is on screen, and that panel.
    const QString& modoMostrado() const { return modoMostrado_; }
    QWidget* panelMostrado() const;
    // The chat search field (the design's `searchController`).
    QLineEdit* searchController() const { return buscar_; }
    PanelDeListaDeChats* panelDeChats() const { return chats_; }
    PanelDeListaDeChats* panelDeArchivados() const { return archivados_; }
    PanelDeNuevoChat* panelDeNuevoChat() const { return nuevoChat_; }
    PanelDeAjustes* panelDeAjustes() const { return ajustes_; }
    PanelDePerfil* panelDePerfil() const { return perfil_; }
    MensajesDestacadosPanel* panelDeDestacados() const { return destacados_; }

Q_SIGNALS:
    void chatElegido(const QString& chatId);
    void tableroPedido(const QString& chatId);
    void contactoElegido(const QString& id, const QString& name);
    void chatPropioPedido();
    void grupoPedido();
    void contactoNuevoPedido();
    void enlacePedido();
    void fotoPedida();
    void notificacionesPedidas();
    void temaPedido();
    void fondoPedido();
    void ayudaPedida();
    void vincularPedido();
    void agentesPedidos();
    // Signing out was confirmed in the main menu, or the account was deleted.
    void sesionCerrada();
    void destacadoPedido(const QString& chatId, const QString& messageId);
    // The main menu switched to a panel (the screen shows the chats section for it).
    void panelElegidoEnElMenu(const QString& modo);

private:
    QWidget* pagina(const QString& clave, const QString& titulo, QWidget* cuerpo, CabeceraDePanel** cabecera = nullptr);
    QWidget* construirChats(HoverChatListItem::FotoDeAvatar fotos);
    void volverALosChats();
    // Shows the panel of the state's mode, cross-fading from the one on screen.
    void seguirAlModo();
    QCoro::Task<void> elegirEnMenuPrincipal(QString valor);

    QPointer<WorkspaceController> controller_;
    QPointer<EstadoDePantallaPrincipal> estado_;
    bool ancha_ = true;
    bool vincular_ = false;
    QString modoMostrado_;
    QStackedWidget* paginas_ = nullptr;
    QHash<QString, QWidget*> paginaDeModo_;
    QList<CabeceraDePanel*> cabeceras_;
    QLineEdit* buscar_ = nullptr;
    PanelDeListaDeChats* chats_ = nullptr;
    PanelDeListaDeChats* archivados_ = nullptr;
    PanelDeNuevoChat* nuevoChat_ = nullptr;
    PanelDeAjustes* ajustes_ = nullptr;
    PanelDePerfil* perfil_ = nullptr;
    MensajesDestacadosPanel* destacados_ = nullptr;
    QPointer<FundidoDePaneles> fundido_;
};

}  // namespace tolvan
