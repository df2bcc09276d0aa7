#pragma once
// Plays a local video file onto a picture the interface can show. Preparing (opening the file and
// decoding its first picture) runs on a worker thread; its outcome, prepare-completed or
// error-received, is reported on the main thread. Playing decodes on the main thread in the frame's
// update, by unscaled time, so a headless run produces the same pictures frame for frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/PixelImage.h"
#include "engine/video/VideoDecoder.h"

namespace kestrel {

// Handlers added and removed by id; an invocation calls a snapshot of the list.
template <class... Args>
class VideoEvent {
public:
    int Add(std::function<void(Args...)> handler)
    {
        handlers.emplace_back(++lastId, std::move(handler));
        return lastId;
    }
    void Remove(int id)
    {
        std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
    }
    void Invoke(Args... args) const
    {
        auto snapshot = handlers;
        for (auto& h : snapshot)
            h.second(args...);
    }
    int Count() const { return int(handlers.size()); }
private:
    std::vector<std::pair<int, std::function<void(Args...)>>> handlers;
    int lastId = 0;
};

class VideoPlayer : public Behaviour<VideoPlayer> {
public:
    enum class Status { Idle, Preparing, Prepared, Playing, Failed };

    std::string url;         // "file://" + path, or a plain path
    bool isLooping = false;
    int maxWidth = 480;      // pictures are scaled to fit within this size, keeping their shape
    int maxHeight = 480;

    VideoEvent<VideoPlayer*> prepareCompleted;
    VideoEvent<VideoPlayer*, const std::string&> errorReceived;

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);   // the settings only; a copy starts idle
    ~VideoPlayer() override;

    // Opens url on a worker; one of the two events follows on the main thread. A prepare asked for
    // while one is under way is ignored.
    void Prepare();
    // Plays from the current picture; prepares first when needed.
    void Play();
    void Stop();

    Status status() const { return state; }
    bool isPrepared() const { return state == Status::Prepared || state == Status::Playing; }
    bool isPlaying() const { return state == Status::Playing; }
    // The current picture; null until prepared. The same object for the player's life: its pixels
    // and serial change as the video plays.
    const std::shared_ptr<PixelImage>& texture() const { return picture; }
    // Pictures decoded since the player was made, the first picture of each prepare included.
    int64_t decodedFrames() const { return framesDecoded; }

    void Update() override;
    void OnDestroy() override;

    // The file path an address names: "file://" is taken off; other schemes name no local file.
    static bool LocalPath(const std::string& address, std::string& path);

private:
    struct Job;
    void Finish(const std::shared_ptr<Job>& job);
    void JoinWorker();
    void Fail(const std::string& message);
    bool DecodeNext();

    Status state = Status::Idle;
    bool playWhenPrepared = false;
    std::shared_ptr<Job> pending;            // the prepare under way
    std::thread worker;
    std::unique_ptr<VideoDecoder> decoder;   // open once prepared
    std::shared_ptr<PixelImage> picture;
    double shownSeconds = 0;                 // presentation time of the picture shown
    double clock = 0;                        // playback time, seconds of unscaled time
    double loopStart = 0;                    // playback time at which the current pass began
    int64_t framesDecoded = 0;
    int64_t framesThisPass = 0;
};

}  // namespace kestrel
