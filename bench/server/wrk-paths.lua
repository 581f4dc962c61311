-- wrk, one connection per thread: thread N sends the paths of PREFIX-N.txt in turn, over and over
-- (login, startGame: one path per file; rounds: a start and its end in turn, once through).
-- wrk -t C -c C -s wrk-paths.lua URL -- PREFIX [check]
-- With "check", replies other than an accepted one are counted and printed at the end.
local threads = {}
function setup(thread)
  threads[#threads + 1] = thread
  thread:set("id", #threads)
end
function init(args)
  paths = {}
  for line in io.lines(args[1] .. "-" .. id .. ".txt") do paths[#paths + 1] = line end
  at = 0
  primed = false
  refused = 0
  checking = args[2] == "check"
  if not checking then response = nil end
end
function request()
  -- wrk calls the first thread's request() once before the run to look at it; a harmless read
  -- takes that call (and each other thread's first request), so that no round is skipped.
  if not primed then
    primed = true
    return wrk.format("GET", "/logic/getRank.php?type=3")
  end
  at = at % #paths + 1
  return wrk.format("GET", paths[at])
end
function response(status, headers, body)
  if status ~= 200 or not body:find("?result=1?", 1, true) then refused = refused + 1 end
end
function done(summary, latency, requests)
  if not threads[1]:get("checking") then return end
  local total = 0
  for _, t in ipairs(threads) do total = total + (t:get("refused") or 0) end
  io.write(string.format("refused: %d\n", total))
end
