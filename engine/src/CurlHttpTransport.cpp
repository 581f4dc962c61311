/*
 * Fetches http and https addresses with libcurl on one worker thread. perform() queues a job and
 * wakes the worker, which moves it into a curl multi handle, drives all transfers together and
 * calls the job's callback when its transfer ends. The mutex guards the queue, the active count
 * and the stop flag; the running transfers belong to the worker alone. Callbacks of accepted
 * requests run on the worker thread, those of refused ones on the caller's.
 */
#include "eng/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "eng/Log.h"

namespace eng {

namespace {

// libcurl needs its global set-up before other use, and call_once keeps several transports from
// running it twice.
void globalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttpUrl(const std::string& url) {
  auto startsWith = [&url](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

HttpResponse failure(std::string error) {
  HttpResponse r;
  r.succeeded = false;
  r.error = std::move(error);
  return r;
}

}  // namespace

// One request, owned by a unique_ptr that moves from the queue to the running map and then to
// finish(). The object itself must not move while its transfer exists, since libcurl holds
// pointers to it and to errorBuffer.
struct CurlHttpTransport::Job {
  std::string url;
  std::function<void(HttpResponse)> done;
  CURL* easy = nullptr;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// The multi handle lives here so that the worker can be woken from perform() and shutdown().
struct CurlHttpTransport::Worker {
  CURLM* multi = nullptr;
};

namespace {

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<CurlHttpTransport::Job*>(user);
  size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8 bytes
  // held, 2 more fit and 3 end the transfer.
  if (job->body.size() + n > job->maxBody) {
    job->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  job->body.append(data, n);
  return n;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(CurlHttpSettings settings)
    : settings_(std::move(settings)), worker_(std::make_unique<Worker>()) {
  globalInitOnce();
  worker_->multi = curl_multi_init();
  if (!worker_->multi) {
    log("http: libcurl could not create a transfer set; every request will fail");
    // No worker exists in this case, so the flag makes perform() refuse jobs before it reaches the
    // wake-up call on a null handle.
    stopping_ = true;
    return;
  }
  // Started last because run() reads the multi handle at once.
  thread_ = std::thread([this] { run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
  shutdown();
  if (worker_->multi) curl_multi_cleanup(worker_->multi);
}

double CurlHttpTransport::timeLimitSeconds() const {
  // libcurl takes 0 as "no time-out": such a request may take forever, so nobody waits for it.
  if (settings_.connectTimeoutMs <= 0 || settings_.totalTimeoutMs <= 0) return 0;
  constexpr double kWorkerSlack = 1.0;
  // For example, 5000 ms to connect and 10000 ms in total give 16 seconds.
  return static_cast<double>(settings_.connectTimeoutMs + settings_.totalTimeoutMs) / 1000.0 + kWorkerSlack;
}

size_t CurlHttpTransport::activeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

void CurlHttpTransport::perform(const HttpRequest& request, std::function<void(HttpResponse)> done) {
  if (!done) return;
  if (!isHttpUrl(request.url)) {
    done(failure("only http and https addresses are fetched"));
    return;
  }
  auto job = std::make_unique<Job>();
  job->url = request.url;
  job->done = std::move(done);
  job->maxBody = settings_.maxBodyBytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      incoming_.push_back(std::move(job));
      ++active_;
    }
  }
  // The move into the queue empties this pointer, so a job still held here was not accepted. Its
  // callback runs outside the lock, which lets it call back into the transport.
  if (job) {  // refused: the transport is shut down
    job->done(failure("cancelled"));
    return;
  }
  // Without this the worker could sleep out its poll, up to a second, before seeing the job.
  curl_multi_wakeup(worker_->multi);
}

void CurlHttpTransport::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (worker_->multi) curl_multi_wakeup(worker_->multi);
  // May be called repeatedly, as a joined thread is no longer joinable. A callback on the worker
  // may call it too, since a thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CurlHttpTransport::run() {
  CURLM* multi = worker_->multi;
  std::unordered_map<CURL*, std::unique_ptr<Job>> running;

  // The count drops before the callback runs, so activeCount() no longer includes this request
  // there. The lock is released first, so the callback can call perform() without a deadlock.
  auto finish = [&](std::unique_ptr<Job> job, HttpResponse r) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (active_ > 0) --active_;
    }
    r.url = job->url;
    job->done(std::move(r));
  };
  // The handle must be in the running map. It has to leave the multi handle before it is cleaned
  // up.
  auto detach = [&](CURL* easy) -> std::unique_ptr<Job> {
    auto it = running.find(easy);
    std::unique_ptr<Job> job = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    job->easy = nullptr;
    return job;
  };

  for (;;) {
    std::vector<std::unique_ptr<Job>> fresh;
    bool stop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Queue and flag are read under one lock, and perform() adds nothing once the flag is set.
      // The pass that sees stop therefore holds the last queued jobs, and each gets its callback.
      fresh.swap(incoming_);
      stop = stopping_;
    }
    if (stop) {
      for (auto& job : fresh) finish(std::move(job), failure("cancelled"));
      while (!running.empty()) finish(detach(running.begin()->first), failure("cancelled"));
      return;
    }

    for (auto& job : fresh) {
      CURL* easy = curl_easy_init();
      if (!easy) {
        finish(std::move(job), failure("libcurl could not start a transfer"));
        continue;
      }
      job->easy = easy;
      curl_easy_setopt(easy, CURLOPT_URL, job->url.c_str());
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      // Redirects are not followed; the caller receives the 3xx status itself.
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
      // Keeps libcurl from using signals for time-outs, which do not suit a threaded program.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
      // This stops replies whose announced length is too big; writeBody() catches those that
      // announce none.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBodyBytes));
      curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorBuffer);
      if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        job->easy = nullptr;
        finish(std::move(job), failure("libcurl refused the transfer"));
        continue;
      }
      running.emplace(easy, std::move(job));
    }

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // The message does not outlive the handle's removal, so the result and handle are copied,
      // and the status is read, before detach().
      CURLcode code = msg->data.result;
      CURL* easy = msg->easy_handle;
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      std::unique_ptr<Job> job = detach(easy);
      HttpResponse r;
      // Success means the transfer completed, whatever the server said: a 404 arrives here with
      // succeeded true and its status.
      if (code == CURLE_OK) {
        r.succeeded = true;
        r.responseCode = status;
        r.body = std::move(job->body);
      } else {
        r.succeeded = false;
        r.responseCode = status;
        // A stop by writeBody() reaches this point as a plain write error, so the flag is needed
        // to name the real cause.
        if (job->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
          r.error = "reply body larger than " + std::to_string(settings_.maxBodyBytes) + " bytes";
        else
          r.error = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(code);
        job->body.clear();
        job->body.shrink_to_fit();
      }
      finish(std::move(job), std::move(r));
    }

    // Sleeps until a socket is ready, a timer is due or perform()/shutdown() wakes it.
    int ready = 0;
    curl_multi_poll(multi, nullptr, 0, 1000, &ready);
  }
}

}  // namespace eng
