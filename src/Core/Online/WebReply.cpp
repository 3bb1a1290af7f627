/*
 * Turns an HTTP status into an Outcome, 302 and 404 both giving http, and parses the body afresh
 * on each object() call.
 */
#include "Core/Online/WebReply.h"

#include <QJsonDocument>

WebReply::Outcome WebReply::outcomeOf(int status)
{
    if (status >= 200 && status <= 299)
        return Outcome::success;
    if (status == 401)
        return Outcome::unauthorized;
    if (status == 409)
        return Outcome::conflict;
    return Outcome::http;
}

QJsonObject WebReply::object() const
{
    return QJsonDocument::fromJson(body).object();
}
