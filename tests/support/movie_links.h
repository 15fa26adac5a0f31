// Records what the script engine asks of the shell's movie player and front
// end: while a MovieLinks lives, their fields of ENG_gst_AppLinks point at
// recorders; movie requests, the options word and real time answer what the
// test sets.
#pragma once

#include "engine/world_change.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MovieRequest {
    std::string name; // empty for a numbered request
    int kind = -1, number = -1;
    bool skippable = false, loop = false;
    bool operator==(const MovieRequest &) const = default;
};

class MovieLinks {
public:
    MovieLinks() : m_saved(ENG_gst_AppLinks) {
        Reset();
        ENG_tdst_AppLinks &links = ENG_gst_AppLinks;
        links.pfni_RequestMovieFile = [](const char *name, bool skippable, bool loop) {
            requests.push_back({name, -1, -1, skippable, loop});
            return requestAnswer;
        };
        links.pfni_RequestMovieNumbered = [](int kind, int number, bool skippable, bool loop) {
            requests.push_back({"", kind, number, skippable, loop});
            return requestAnswer;
        };
        links.pfnv_StartMovieThread = [] { ++threadStarts; };
        links.pfnv_EndMovieThread = [] { ++threadEnds; };
        links.pfnv_SetNextMovie = [](int kind, int number) { nextMovies.emplace_back(kind, number); };
        links.pfnv_SetSavePointIndex = [](uint32_t index) { savePoints.push_back(index); };
        links.pfni_GetOptionWord = [] { return optionWord; };
        links.pfnf_GetRealTimeSeconds = [] { return realTime; };
    }
    ~MovieLinks() { ENG_gst_AppLinks = m_saved; }
    MovieLinks(const MovieLinks &) = delete;
    MovieLinks &operator=(const MovieLinks &) = delete;

    static void Reset() {
        requests.clear();
        requestAnswer = 1;
        threadStarts = 0;
        threadEnds = 0;
        nextMovies.clear();
        savePoints.clear();
        optionWord = 0;
        realTime = 0.0f;
    }

    static inline std::vector<MovieRequest> requests;
    static inline int32_t requestAnswer = 1; // what the shell answers a movie request
    static inline int threadStarts = 0;
    static inline int threadEnds = 0;
    static inline std::vector<std::pair<int, int>> nextMovies;
    static inline std::vector<uint32_t> savePoints;
    static inline int32_t optionWord = 0;
    static inline float realTime = 0.0f;

private:
    ENG_tdst_AppLinks m_saved;
};
