#include "kestrun/core/RequestPacing.h"

namespace kestrun::core {

RequestPacing::Clock::duration RequestPacing::before(const Times& times, std::string_view server,
                                                     Clock::duration spacing,
                                                     Clock::time_point now) {
    auto last = times.find(server);
    if (last == times.end() || now >= last->second + spacing)
        return Clock::duration::zero();
    return last->second + spacing - now;
}

RequestPacing::Clock::duration RequestPacing::beforeStatus(std::string_view server,
                                                           Clock::time_point now) const {
    return before(statusAnswered_, server, kDarkPlacesStatusSpacing, now);
}

RequestPacing::Clock::duration RequestPacing::beforeRcon(std::string_view server,
                                                         Clock::time_point now) const {
    return before(rconEnded_, server, kDarkPlacesChallengeSpacing, now);
}

// A server that turned out to be another game keeps no block of the DarkPlaces one it was taken
// for.
void RequestPacing::statusAnswered(std::string_view server, GameType type, Clock::time_point now) {
    if (type == GameType::DarkPlaces)
        statusAnswered_.insert_or_assign(std::string(server), now);
    else if (auto found = statusAnswered_.find(server); found != statusAnswered_.end())
        statusAnswered_.erase(found);
}

void RequestPacing::rconEnded(std::string_view server, GameType type, Clock::time_point now) {
    if (type == GameType::DarkPlaces)
        rconEnded_.insert_or_assign(std::string(server), now);
}

} // namespace kestrun::core
