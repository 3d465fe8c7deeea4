-- wrk script: saved-game uploads, each to another account that carries on from its
-- latest version (the filler gave each of the first accounts its versions, whose
-- ids it numbered so that account i's latest is (i + 1) * OLVANE_SAVE_VERSIONS).
-- A run uses the accounts from OLVANE_SAVE_FIRST on, OLVANE_SAVE_COUNT of them,
-- shared out between wrk's threads, so that no account uploads twice in a run.
dofile("pace.lua")
dofile("accounts.lua")
local file = io.open(os.getenv("OLVANE_SAVE_RECORD"))
local record = file:read("*a")
file:close()
local versions = tonumber(os.getenv("OLVANE_SAVE_VERSIONS"))
local first = tonumber(os.getenv("OLVANE_SAVE_FIRST"))
local count = tonumber(os.getenv("OLVANE_SAVE_COUNT"))
-- Its own walk: each thread takes its share of the accounts in order.
local share, counter = 0, 0
function init()
  share = math.floor(count / tonumber(os.getenv("OLVANE_WRK_THREADS")))
  counter = 0
end

function request()
  -- Past its share, a thread starts over: those uploads meet a conflict (409) and
  -- show as failures.
  local account = first + index * share + (counter % share)
  counter = counter + 1
  local body = '{"save":' .. record .. ',"basedOn":' .. ((account + 1) * versions) ..
    ',"device":"PC du salon"}'
  return wrk.format("PUT", "/api/app/save",
    { ["Authorization"] = "Bearer " .. tokens[account + 1],
      ["Content-Type"] = "application/json" }, body)
end
