#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class DeepLinks;

// Turns the links that reach the program (the one it was started with and those handed
// over later) into in-app routes: "/tablero", "/tarea/<id>[?chat=<id>]",
// "/activar/<code>", "/chat/<id>". Links without a route are dropped silently.
class DeepLinkService {
public:
    using Callback = std::function<void(const QString& route)>;

    // `fuente` is the deep-link plugin; without one there are no links.
    explicit DeepLinkService(std::shared_ptr<DeepLinks> fuente);
    ~DeepLinkService();
    DeepLinkService(const DeepLinkService&) = delete;
    DeepLinkService& operator=(const DeepLinkService&) = delete;

    // The link the program was started with, or none.
    std::optional<QString> initialLink() const;
    // Passes the route of every later link to the callback. Called once.
    void listen(Callback callback);
    // Stops listening.
    void dispose();

    // The route of a link, or none.
    static std::optional<QString> _routeFor(const QString& link);

private:
    std::shared_ptr<DeepLinks> fuente_;
    std::optional<int> suscripcion_;
};

}  // namespace tolvan
