"""Regrowing in the background while the user edits ("RealTime").

One job per crown at a time: a new edit cancels the crown's build under
way and starts another, so the newest edit wins. A timer polls the jobs and
imports each finished tree on Blender's main thread.
"""

from . import compat, grow_job

POLL_SECONDS = 0.1

_jobs = {}  # crown name -> GrowJob
_messages = []  # the last problems, for the panel


def request(crown, depsgraph, arguments):
    previous = _jobs.pop(crown.name, None)
    if previous:
        previous.cancel()
    try:
        _jobs[crown.name] = grow_job.GrowJob(crown, depsgraph, arguments).start()
    except Exception as error:  # a missing command or an empty crown: told on the panel
        _messages[:] = [str(error)]
        return
    compat.register_timer(poll, POLL_SECONDS)


def busy():
    return bool(_jobs)


def messages():
    return list(_messages)


def poll():
    """Finishes the jobs that have ended; the timer's callback. Returns the
    next interval, or None when nothing is left to wait for."""
    for name, job in list(_jobs.items()):
        if job.running():
            continue
        del _jobs[name]
        try:
            job.finish()
            _messages[:] = []
        except Exception as error:
            _messages[:] = [str(error)]
    return POLL_SECONDS if _jobs else None


def cancel_all():
    for job in _jobs.values():
        job.cancel()
    _jobs.clear()
    compat.unregister_timer(poll)
