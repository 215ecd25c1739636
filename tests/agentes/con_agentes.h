#pragma once

// The agents' screens against tolvan-devserver on loopback: the signed-in controller, the
// workspace's source of the agents' screens over it, a shown window to open them on, and
// what a test reads of them: a visible widget by its key, the toast on screen, the requests
// the server received.

#include "con_servidor.h"

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolvan::test {

class ConAgentes : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        fuente = std::make_shared<FuenteDeAgentesDelWorkspace>(*c);
        ventana = std::make_unique<QWidget>();
        ventana->resize(1000, 820);
        ventana->show();
        QCoreApplication::processEvents();
        Toaster::ocultar();
    }
    void TearDown() override {
        Toaster::ocultar();
        ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fuente.reset();
        ConServidorDePrueba::TearDown();
    }

    // A visible widget with that key in any window, waited for up to `ms`.
    template <typename T = QWidget>
    static T* esperar(const QString& clave, int ms = 5000) {
        T* hallado = nullptr;
        waitUntil([&] { return (hallado = qobject_cast<T*>(visible(clave))) != nullptr; }, ms);
        return hallado;
    }
    static QWidget* visible(const QString& clave) {
        for (QWidget* raiz : QApplication::topLevelWidgets()) {
            if (!raiz->isVisible()) continue;
            for (QWidget* w : raiz->findChildren<QWidget*>(clave))
                if (w->isVisible()) return w;
        }
        return nullptr;
    }
    // Clicks the visible, enabled button with that key; false when none showed.
    static bool pulsar(const QString& clave, int ms = 5000) {
        QAbstractButton* b = nullptr;
        waitUntil(
            [&] {
                b = qobject_cast<QAbstractButton*>(visible(clave));
                return b && b->isEnabled();
            },
            ms);
        if (!b || !b->isEnabled()) return false;
        b->click();
        return true;
    }
    static QString toast() {
        ToastView* t = Toaster::enPantalla();
        return t ? t->texto() : QString();
    }
    static bool toastDice(const QString& texto, int ms = 5000) {
        return waitUntil([&] { return toast() == texto; }, ms);
    }
    // The requests of that method whose path starts with `prefijo`, in order.
    std::vector<Json> pedidos(const std::string& metodo, const std::string& prefijo) {
        std::vector<Json> r;
        const Json recibido = server.received();
        for (const auto& p : recibido["requests"])
            if (p.value("method", std::string()) == metodo && p.value("path", std::string()).rfind(prefijo, 0) == 0)
                r.push_back(p);
        return r;
    }

    std::shared_ptr<FuenteDeAgentesDelWorkspace> fuente;
    std::unique_ptr<QWidget> ventana;
};

}  // namespace tolvan::test
