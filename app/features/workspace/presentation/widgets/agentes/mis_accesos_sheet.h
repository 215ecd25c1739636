#pragma once

// "Bots en un chat": every access link the user minted, wherever it points: the claims
// still waiting to be redeemed and the redeemed links, open or closed with the reason why.
// From it the user cancels a claim, re-mints a link (the new credential is shown once),
// points an orphaned link at another chat and revokes a link.

#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QVBoxLayout;

namespace tolvan {

class FuenteDeAgentes;

class MisAccesosSheet : public QWidget {
    Q_OBJECT
public:
    explicit MisAccesosSheet(std::shared_ptr<FuenteDeAgentes> fuente, QWidget* parent = nullptr);

    // Opens the sheet over the window of `contexto`; completes when it closes.
    static QCoro::Task<void> mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente);

    const std::optional<MisEnlaces>& datos() const { return datos_; }
    bool cargando() const { return cargando_; }
    bool fallo() const { return fallo_; }

    QCoro::Task<void> _cargar();
    QCoro::Task<void> _cancelar(ReclamoPendiente reclamo);
    QCoro::Task<void> _rotar(EnlaceDeAcceso enlace);
    QCoro::Task<void> _mover(EnlaceDeAcceso enlace);
    QCoro::Task<void> _revocar(EnlaceDeAcceso enlace);

private:
    void reconstruir();
    QWidget* filaDePendiente(const ReclamoPendiente& r, QWidget* padre);
    QWidget* filaDeEnlace(const EnlaceDeAcceso& e, QWidget* padre);
    void abrirMenu(const EnlaceDeAcceso& e, QWidget* ancla);

    std::shared_ptr<FuenteDeAgentes> fuente_;
    std::optional<MisEnlaces> datos_;
    bool cargando_ = true;
    bool fallo_ = false;
    QWidget* contenido_ = nullptr;
    QVBoxLayout* cuerpo_ = nullptr;
};

// The credential dialog: shows a new credential once, with "Copiar" and "Listo".
QCoro::Task<void> _mostrarCredencial(QWidget* contexto, QString credencial);

}  // namespace tolvan
