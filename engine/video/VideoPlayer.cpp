#include "engine/video/VideoPlayer.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace kestrel {

namespace {
// Serials are unique in the process, so a back end that keeps a copy of a picture by its address
// never mistakes a new picture at a reused address for the one it copied.
uint64_t NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}
}  // namespace

// What the worker hands back: the open decoder and its first picture, or why there is none.
struct VideoPlayer::Job {
    std::string path;
    std::unique_ptr<VideoDecoder> decoder;
    PixelImage first;
    double firstSeconds = 0;
    std::string error;
};

VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Behaviour(other), url(other.url), isLooping(other.isLooping), maxWidth(other.maxWidth), maxHeight(other.maxHeight)
{
}

VideoPlayer::~VideoPlayer() { JoinWorker(); }

void VideoPlayer::OnDestroy() { JoinWorker(); }

void VideoPlayer::JoinWorker()
{
    if (worker.joinable())
        worker.join();
}

bool VideoPlayer::LocalPath(const std::string& address, std::string& path)
{
    constexpr std::string_view FILE_SCHEME = "file://";
    if (address.rfind(FILE_SCHEME, 0) == 0) {
        path = address.substr(FILE_SCHEME.size());
        return !path.empty();
    }
    if (address.find("://") != std::string::npos)
        return false;
    path = address;
    return !path.empty();
}

void VideoPlayer::Prepare()
{
    if (state == Status::Preparing)
        return;
    JoinWorker();   // a finished worker whose outcome was delivered
    state = Status::Preparing;
    decoder.reset();
    auto job = std::make_shared<Job>();
    pending = job;
    Engine& e = engine();
    VideoBackend* backend = e.Service<VideoBackend>();
    if (!LocalPath(url, job->path))
        job->error = "not a local video file address: '" + url + "'";
    else if (!backend)
        job->error = "this engine has no video decoding";
    else
        job->decoder = backend->CreateDecoder();
    Ref<VideoPlayer> self(this);
    MainThreadQueue& queue = e.mainThread();
    const int width = maxWidth, height = maxHeight;
    if (!job->error.empty()) {
        // Reported from the queue as a worker's outcome would be, never inside the call.
        queue.Post([self, job] {
            if (VideoPlayer* me = self.Get())
                me->Finish(job);
        });
        return;
    }
    worker = std::thread([job, self, &queue, width, height, token = WorkToken(queue)] {
        job->error = job->decoder->Open(job->path, width, height);
        if (job->error.empty() && !job->decoder->NextFrame(job->first, job->firstSeconds))
            job->error = job->decoder->Error().empty() ? "the file holds no picture" : job->decoder->Error();
        // The player outlives its worker (it joins it), so the handle is only read on the main thread.
        queue.Post([self, job] {
            if (VideoPlayer* me = self.Get())
                me->Finish(job);
        });
    });
}

void VideoPlayer::Finish(const std::shared_ptr<Job>& job)
{
    if (job != pending)
        return;   // a newer prepare replaced this one
    pending.reset();
    JoinWorker();
    if (!job->error.empty()) {
        state = Status::Failed;
        playWhenPrepared = false;
        errorReceived.Invoke(this, job->error);
        return;
    }
    decoder = std::move(job->decoder);
    if (!picture)
        picture = std::make_shared<PixelImage>();
    *picture = std::move(job->first);
    picture->serial = NextSerial();
    ++framesDecoded;
    framesThisPass = 1;
    shownSeconds = job->firstSeconds;
    clock = shownSeconds;
    state = Status::Prepared;
    prepareCompleted.Invoke(this);
    if (playWhenPrepared && state == Status::Prepared) {
        playWhenPrepared = false;
        state = Status::Playing;
    }
}

void VideoPlayer::Play()
{
    if (state == Status::Prepared) {
        state = Status::Playing;
        return;
    }
    if (state == Status::Playing)
        return;
    playWhenPrepared = true;
    Prepare();
}

void VideoPlayer::Stop()
{
    playWhenPrepared = false;
    if (state == Status::Playing)
        state = Status::Prepared;
}

void VideoPlayer::Fail(const std::string& message)
{
    Log::Warning("VideoPlayer: " + url + ": " + message + "; playback stops at the last picture");
    state = Status::Failed;
    errorReceived.Invoke(this, message);
}

// One more picture; at the end of the stream, back to the start when looping.
bool VideoPlayer::DecodeNext()
{
    double seconds = 0;
    if (decoder->NextFrame(*picture, seconds)) {
        picture->serial = NextSerial();
        ++framesDecoded;
        ++framesThisPass;
        shownSeconds = seconds;
        return true;
    }
    const std::string error = decoder->Error();
    // A damaged file plays up to the damage; a pass that yields no picture at all would loop forever.
    if (!isLooping || framesThisPass == 0) {
        if (!error.empty())
            Fail(error);
        else
            state = Status::Prepared;
        return false;
    }
    if (!decoder->Rewind()) {
        Fail(error.empty() ? "the file cannot be rewound" : error);
        return false;
    }
    clock -= shownSeconds + decoder->FrameDuration();
    shownSeconds = -decoder->FrameDuration();
    framesThisPass = 0;
    return true;
}

void VideoPlayer::Update()
{
    if (state != Status::Playing)
        return;
    clock += engine().time().unscaledDeltaTime;
    // At most two pictures a frame: a slow frame does not make the next one slower still.
    constexpr int MAX_DECODES_PER_FRAME = 2;
    int decodes = 0;
    while (state == Status::Playing && clock + 1e-6 >= shownSeconds + decoder->FrameDuration()) {
        if (decodes == MAX_DECODES_PER_FRAME) {
            clock = shownSeconds;   // fell behind: carry on from the picture shown
            break;
        }
        const bool decoded = DecodeNext();
        ++decodes;
        if (!decoded)
            break;
    }
}

}  // namespace kestrel
