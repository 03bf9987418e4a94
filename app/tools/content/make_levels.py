# Writes content/Levels, content/Environments and Configs/LevelConfig from the layouts below.
import json, os, math
ROOT=os.path.join(os.path.dirname(os.path.abspath(__file__)),'..','..','..','content')
os.makedirs(ROOT+'/Levels',exist_ok=True); os.makedirs(ROOT+'/Environments',exist_ok=True)

PAL={
 'rooftop':dict(ground='#8A8D91',b=['#B0A48F','#7E8A97','#9C8F7E','#6F7782'],trim='#5B5F66',accent='#C9733A',cover='#6E6A63',sky='#9CC3E6',hor='#F2D7B5',amb='#6E7480'),
 'street':dict(ground='#3C3F44',b=['#A0522D','#C9B79C','#8C6D5A','#B7A48A'],trim='#9A9A94',accent='#D6B04C',cover='#7A7F86',sky='#8FB8E0',hor='#DCE6EE',amb='#6A6E76'),
 'harbour':dict(ground='#8B6F4E',b=['#B03A2E','#2F6FA7','#D9A441','#3E7D4F'],trim='#5E4B36',accent='#E0E0D8',cover='#6B5A45',sky='#7FB0D6',hor='#D4E4EC',amb='#66727C',water='#2E6E8E'),
 'desert':dict(ground='#D8B98A',b=['#B89968','#C7AC7D','#A68A5B','#9E8660'],trim='#8A7350',accent='#7A7F4E',cover='#A68A5B',sky='#A8CBEA',hor='#F5E3C0',amb='#8A7C68'),
 'forest':dict(ground='#4F7A3A',b=['#6B7A45','#7D6A4A','#5E6B3C','#846E4E'],trim='#5C4033',accent='#2F5D2B',cover='#5C4033',sky='#8EB7D2',hor='#D9E6D2',amb='#5A6A55'),
}
# The chapters' places.
PAL.update({
 'italy':dict(ground='#B9A07A',b=['#D98C4A','#E3B873','#C96F4A','#EAD3A2'],trim='#8E5B3A',accent='#2F6B3A',cover='#9C7A55',sky='#9FC8EC',hor='#F7E1B8',amb='#7A6E60'),
 'italyroof':dict(ground='#A8553A',b=['#D98C4A','#E3B873','#C96F4A','#EAD3A2'],trim='#8E5B3A',accent='#2F6B3A',cover='#9C7A55',sky='#9FC8EC',hor='#F7E1B8',amb='#7A6E60'),
 'vineyard':dict(ground='#7E9A4A',b=['#EAD3A2','#D9B98A','#C9A27A','#F0E2C0'],trim='#7A4B2E',accent='#4E7A2E',cover='#8C6D4A',sky='#A5CDEE',hor='#F5E6C8',amb='#6E7458'),
 'newyork':dict(ground='#3A3C40',b=['#8E4B3A','#6E6A66','#A88A6A','#4E5A66'],trim='#9A9A94',accent='#E8C020',cover='#6A6E76',sky='#8FB0D0',hor='#D8DEE4',amb='#62666E'),
 'tropic':dict(ground='#C9B07A',b=['#4FA69A','#E07A4A','#F2D06A','#7AB04A'],trim='#6B4A2E',accent='#2E8A4A',cover='#8A6A45',sky='#72C0EA',hor='#E4F4F4',amb='#6E8078',water='#1F8FA8'),
 'jungle':dict(ground='#5E8A3A',b=['#7A6A3A','#8A7A4A','#6A5A2E','#9A8A5A'],trim='#5C4033',accent='#2E7A3A',cover='#5C4033',sky='#86C4DA',hor='#E0F0D8',amb='#5A7058',canopy2='#4FA04A',hill='#3E7A3A'),
 'snow':dict(fog='#DCE4EC',ground='#E6EBF0',b=['#7E8A8E','#9AA4A8','#5E6A5A','#B4BCC0'],trim='#4A5560',accent='#5E6E4A',cover='#8A949A',sky='#B8CAD8',hor='#EEF2F6',amb='#8A96A4',dune='#F4F7FA',canopy2='#DDE6EA',hill='#CED8DE'),
 'city':dict(ground='#44474C',b=['#5E6E80','#8A9AAA','#3E4A58','#A8B0B8'],trim='#B4B8BC',accent='#2F6FD6',cover='#6E747C',sky='#9AB8D4',hor='#E2E8EE',amb='#666C76'),
 'hostage':dict(ground='#3E4044',b=['#9A5A44','#B8A488','#7A5E4E','#C8B8A0'],trim='#A0A09A',accent='#2F5FD6',cover='#6E747C',sky='#A8B8C8',hor='#E8E0D4',amb='#686A70'),
 'looters':dict(ground='#4A4846',b=['#D6A03A','#3A8AC0','#C8503A','#7AB04A'],trim='#E0DCD4',accent='#E8C020',cover='#6E6A66',sky='#C4B8A8',hor='#F0D8B0',amb='#706A64'),
 'harbourcity':dict(ground='#6E7278',b=['#5E6E80','#C8503A','#3E4A58','#D9A441'],trim='#4E5560',accent='#E0E0D8',cover='#60666E',sky='#8AB0D0',hor='#E0E8EE',amb='#62686E',water='#2A5E7E'),
 'citywide':dict(ground='#4A4D52',b=['#7A8A9A','#A8B4C0','#4E5A68','#C8CCD0'],trim='#B4B8BC',accent='#D6B04C',cover='#6E747C',sky='#94B4D4',hor='#E6ECF2',amb='#666C76'),
 'cityroof':dict(ground='#7C8088',b=['#5E6E80','#8A9AAA','#3E4A58','#A8B0B8'],trim='#4E5560',accent='#D64A3A',cover='#60666E',sky='#9AB8D4',hor='#F0D8C0',amb='#666C76'),
})
NIGHT=dict(sky='#0B1226',hor='#1F2A44',amb='#1C2233',fog='#141B2C',sun='#8FA6D9')

# Surface patterns of the renderer (the material's "detail").
GRAIN,BRICK,CONCRETE,WOOD,METAL,FABRIC,GROUND=1,2,3,4,5,6,7
WALLS={'street':BRICK,'harbour':METAL,'rooftop':CONCRETE,'desert':CONCRETE,'forest':WOOD,
       'italy':CONCRETE,'italyroof':CONCRETE,'vineyard':CONCRETE,'newyork':BRICK,'tropic':CONCRETE,'jungle':WOOD,
       'snow':METAL,'city':CONCRETE,'hostage':BRICK,'looters':BRICK,'harbourcity':METAL,'citywide':CONCRETE,'cityroof':CONCRETE}

def box(name,pos,scale,color,col=True,rot=None,prim=1,detail=None,emission=None):
    mat={'color':color}
    if detail is not None: mat['detail']=detail
    if emission: mat['emission']=emission
    o={'name':name,'position':[round(v,3) for v in pos],'scale':[round(v,3) for v in scale],
       'components':[{'type':'MeshRenderer','primitive':prim,'material':mat}]}
    if rot: o['rotation']=rot
    if col: o['components'].append({'type':'BoxCollider'})
    return o

def solid(name,x0,x1,y0,y1,z0,z1,color,col=True,detail=None):
    return box(name,[(x0+x1)/2,(y0+y1)/2,(z0+z1)/2],[x1-x0,y1-y0,z1-z0],color,col,detail=detail)

# An awning of cloth on poles that reach the ground: `edge` picks the side (x) whose poles stand
# free; a stall awning (edge 0) stands on four.
def awning(e,pos,scale,color,edge=0):
    x,y,z=pos; sx,_,sz=scale
    e.add(box(e.id('Awning'),pos,scale,color,col=False,detail=FABRIC))
    xs=[x-sx/2+0.08,x+sx/2-0.08] if edge==0 else [x+edge*(sx/2-0.08)]
    for px in xs:
        for pz in (z-sz/2+0.08,z+sz/2-0.08):
            e.add(box(e.id('AwningPole'),[px,y/2,pz],[0.06,y/2,0.06],'#3A3A3C',col=False,prim=4,detail=METAL))

# A lamp: a glowing shade that lights the street around it.
def lamp(name,pos,scale):
    o=box(name,pos,scale,'#FFE08A',col=False,emission='#B89A50')
    o['components'].append({'type':'Light','lightType':1,'color':'#FFD890','intensity':1.7,'range':12})
    return o

class Env:
    def __init__(s,name,theme,night=False,fog=0.0):
        s.name=name; s.theme=theme; s.p=dict(PAL[theme]); s.objs=[]; s.night=night; s.fog=fog; s.n=0
        s.sun=[50,35,0]; s.sunColor='#FFF3DE'
    def add(s,o): s.objs.append(o); return o
    def id(s,base): s.n+=1; return '%s_%d'%(base,s.n)
    def building(s,x0,x1,z0,z1,h,ci=0,base=0.0):
        s.add(solid(s.id('Building'),x0,x1,base,base+h,z0,z1,s.p['b'][ci%len(s.p['b'])],detail=WALLS.get(s.theme,CONCRETE)))
        s.add(solid(s.id('Roof'),x0-0.15,x1+0.15,base+h,base+h+0.2,z0-0.15,z1+0.15,s.p['trim'],col=False,detail=CONCRETE))
        # windows: dark stripes on the face towards the street, no collider
        face = x0-0.03 if x0>0 else x1+0.03
        for k in range(1,int(h//3)+1):
            y=base+k*3-1.2
            if y+0.8<base+h: s.add(box(s.id('Windows'),[face,y,(z0+z1)/2],[0.05,0.8,(z1-z0)*0.8],'#2B3440' if not s.night else '#E8C86A',col=False,
                                       detail=METAL if not s.night else 0,emission='#6E5A2A' if s.night else None))
    def cover(s,x,z,w=2.0,h=1.0,d=0.5,yaw=0,base=0.0,color=None):
        o=box(s.id('Cover'),[x,base+h/2,z],[w,h,d],color or s.p['cover'],detail=WOOD if s.theme in ('forest','jungle') else CONCRETE)
        if yaw: o['rotation']=[0,yaw,0]
        s.add(o)
    def json(s):
        p=s.p
        sky=dict(type='LevelSkybox',isFog=s.fog>0,fogIntensity=s.fog if s.fog>0 else 0.0025,
                 sunColor=NIGHT['sun'] if s.night else s.sunColor,sunIntensity=0.35 if s.night else 1.0,
                 sunRotation=[25,-40,0] if s.night else s.sun,dayTime=0 if s.night else 12,
                 ambientMode=3,ambientColor=NIGHT['amb'] if s.night else p['amb'],
                 skyColor=NIGHT['sky'] if s.night else p['sky'],skyHorizonColor=NIGHT['hor'] if s.night else p['hor'])
        if s.fog>0: sky['fogColor']=NIGHT['fog'] if s.night else p.get('fog','#C8C8C0')
        return {'name':'Environment_'+s.name,'components':[sky],'children':s.objs}

def ground(env,x0,x1,z0,z1,y=0.0,color=None):
    env.add(solid('Ground',x0,x1,y-1,y,z0,z1,color or env.p['ground'],detail=GROUND))

# The scope of a point: an enemy at the point's middle distance stands about a third of the
# reticle's height (the reticle spans the view's short side), unless the enemies stand so far
# apart that one drag across a landscape screen could not swing from one to the other (a drag
# turns the scope by about 3.5 fields of view); the turn reaches every enemy with a margin of
# about half a view, no further, so nobody gets lost in empty sky.
def scope_for(distance,spread):
    target=math.degrees(2*math.atan(0.9/max(distance,1.0)))/0.32
    fov=round(min(max(target,2*spread/3.0,9.0),34.0),1)
    limit=round(min(max(spread+fov*0.6+5,14.0),50.0),1)
    return fov,limit

# Layouts made before the chapters, moved to the chapter whose place they show.
RESKIN={}

class Level:
    def __init__(s,idx,name,theme,ltype=0,night=False,fog=0.0,mapi=0,zone=0):
        theme=RESKIN.get(name,theme)
        s.idx=idx; s.name=name; s.env=Env(name,theme,night,fog); s.ltype=ltype
        s.children=[]; s.points=[]; s.ne=0; s.nc=0; s.np=0; s.ng=0; s.mapi=mapi; s.zone=zone; s.spawn=[0,0,-4]
        s.wpos={}  # world position of every enemy, also of those riding in something
    def point(s,pos,yaw=0,fov=40,limit=30,leave=0):
        pid='p%d'%(len(s.points)+1)
        o={'name':'Point_%d'%(len(s.points)+1),'id':pid,'position':pos,'rotation':[0,yaw,0],
           'components':[{'type':'PointController','fovValue':fov,'scopeRotateLimit':limit,'leaveAnimation':leave,
                          'reachAnimation':0,'enemyControllers':[],'civilianControllers':[]}]}
        s.children.append(o); s.points.append(o); return o
    def top(s,x,z):
        best=None
        for o in s.env.objs:
            if 'rotation' in o or not any(c['type']=='BoxCollider' for c in o['components']): continue
            (cx,cy,cz),(sx,sy,sz)=o['position'],o['scale']
            if abs(x-cx)<=sx/2 and abs(z-cz)<=sz/2:
                t=cy+sy/2
                if best is None or t>best: best=t
        return round(best if best is not None else 0.0,3)
    def sees(s,a,b):
        # Nothing solid of the place on the line from a to b (boxes as their bounds).
        for o in s.env.objs:
            if not any(c['type']=='BoxCollider' for c in o['components']): continue
            (cx,cy,cz),(sx,sy,sz)=o['position'],o['scale']
            if 'rotation' in o: m=max(sx,sz); sx=sz=m
            lo=[cx-sx/2,cy-sy/2,cz-sz/2]; hi=[cx+sx/2,cy+sy/2,cz+sz/2]
            t0,t1=0.0,1.0; hit=True
            for k in range(3):
                d=b[k]-a[k]
                if abs(d)<1e-9:
                    if a[k]<lo[k] or a[k]>hi[k]: hit=False; break
                    continue
                u0=(lo[k]-a[k])/d; u1=(hi[k]-a[k])/d
                if u0>u1: u0,u1=u1,u0
                t0=max(t0,u0); t1=min(t1,u1)
                if t0>t1: hit=False; break
            if hit: return False
        return True
    def enemy(s,pt,pos,kind='Rifle',yaw=None,outfit=None,idle=0,cover=0,dont=False,boss=False):
        if pos[1]=='top': pos=[pos[0],s.top(pos[0],pos[2]),pos[2]]
        s.ne+=1; eid='e%d'%s.ne
        if yaw is None:
            dx=pt['position'][0]-pos[0]; dz=pt['position'][2]-pos[2]; yaw=round(math.degrees(math.atan2(dx,dz)),1)
        ov={'isBoss':boss,'enemyIdleAnimationType':idle,'enemyCoverAnimationType':cover}
        if kind!='Boss':
            ov['outfitIndex']=(s.ne%2) if outfit is None else outfit; ov['dontMove']=dont
        s.children.append({'template':'Characters/Enemy_'+kind,'id':eid,'name':'Enemy_%d'%s.ne,'position':pos,'rotation':[0,yaw,0],
                           'overrides':{'EnemyController':ov}})
        s.wpos[eid]=pos
        pt['components'][0]['enemyControllers'].append(eid); return eid
    def find(s,oid):
        for c in s.children:
            if c.get('id')==oid: return c
    # ---- scene events: a point's or an object's event calls a named operation of a component
    @staticmethod
    def call(target,comp,op): return {'target':target,'component':comp,'call':op}
    def on(s,pt,event,*calls):
        comp=pt['components'][0] if 'components' in pt else None
        comp.setdefault(event,[]).extend(calls)
    def on_override(s,oid,comp,event,*calls):
        o=s.find(oid); o['overrides'].setdefault(comp,{}).setdefault(event,[]).extend(calls)
    def gid(s,base): s.ng+=1; return '%s%d'%(base,s.ng)
    def arrow(s,enemy,open_on=None):
        # The bouncing arrow over one enemy; opened by the given (point, event).
        aid=s.gid('arrow')
        s.children.append({'template':'Props/TargetArrow','id':aid,'name':'TargetArrow_%d'%s.ng,
                           'overrides':{'ArrowTarget':{'target':enemy}}})
        if open_on: s.on(open_on[0],open_on[1],s.call(aid,'ArrowTarget','OpenArrow'))
        return aid
    def tutorial(s,key,pos,size=(14,3,1.5)):
        s.trigger('Tutorial_'+key,pos,list(size),[{'type':'TutorialTrigger','tutorialKey':key}])
    def crawl(s,pos,size):
        s.trigger('CrawlPassage',pos,size,[{'type':'CrawlingTrigger'}])
    def ladder(s,foot,size,top,landing,step_off,yaw=0):
        # The foot's volume starts the climb to top, the landing and the walk to step_off.
        ids=[s.gid('ladder_top'),s.gid('ladder_land'),s.gid('ladder_off')]
        for i,(n,pos) in enumerate(zip(('LadderTop','LadderLanding','LadderStepOff'),(top,landing,step_off))):
            s.children.append({'name':n,'id':ids[i],'position':pos,'rotation':[0,yaw,0]})
        s.trigger('LadderFoot',foot,size,[{'type':'LadderTrigger','targetPoint':ids[0],'targetLandingPoint':ids[1],
                                            'targetTolerancePoint':ids[2]}])
    def special_move(s,eid,to,on_event,speed=1.5,reach=()):
        # An enemy that walks once to `to` when (point, event) fires; reach: calls on arrival.
        gid=s.gid('goal'); s.children.append({'name':'WalkGoal','id':gid,'position':to})
        o=s.find(eid)
        o['overrides']['EnemyPatrolling']={'isSpecialMove':True,'specialMoveSpeed':speed,'moveToPoint':gid,
                                           'specialMoveReachEvent':list(reach)}
        s.on(on_event[0],on_event[1],s.call(eid,'EnemyPatrolling','GoToSpecialPoint'))
    def helicopter(s,pos,yaw=0,riders=(),below=(),bob=0.0,special=None,speed=4):
        # riders: (pt, local position, kind); below: enemy ids standing under it. special: (offset, (point, event)).
        hid=s.gid('heli')
        h={'template':'Props/Helicopter','id':hid,'name':'Helicopter_%d'%s.ng,'position':pos,'rotation':[0,yaw,0],
           'children':[],'overrides':{'Helicopter':{}}}
        ov=h['overrides']['Helicopter']; listed=list(below)
        c=math.cos(math.radians(yaw)); sn=math.sin(math.radians(yaw))
        for pt,lp,kind in riders:
            wx=pos[0]+lp[0]*c+lp[2]*sn; wz=pos[2]-lp[0]*sn+lp[2]*c; wy=pos[1]+lp[1]
            eid=s.enemy(pt,[round(wx,3),round(wy,3),round(wz,3)],kind,dont=True)
            e=s.children.pop()
            e['position']=lp
            dx=pt['position'][0]-wx; dz=pt['position'][2]-wz
            e['rotation']=[0,round(math.degrees(math.atan2(dx,dz))-yaw,1),0]
            h['children'].append(e); listed.append(eid)
        ov['enemyControllers']=listed
        if bob: ov.update(isMove=True,moveSpeed=0.6,positions=[[0,bob,0],[0,-bob,0]])
        if special:
            off,ev=special
            ov.update(isSpecialMove=True,specialPoint=off,specialMoveSpeed=speed)
            s.on(ev[0],ev[1],s.call(hid,'Helicopter','StartSpecialMove'))
        s.children.append(h); return hid
    def moving_van(s,start,end,pt,event='reachAction',enemies=(),color='#2F6FA7',speed=5):
        # A van that drives in from start to end when the point's event fires; its tank takes the listed enemies.
        vid=s.gid('van'); mid=s.gid('mover')
        yaw=round(math.degrees(math.atan2(end[0]-start[0],end[2]-start[2])),1)
        def m(n,p,sc,col,prim=1,rot=None,i=None):
            o={'name':n,'position':p,'scale':sc,'components':[{'type':'MeshRenderer','primitive':prim,'material':{'color':col}}]}
            if rot: o['rotation']=rot
            if i: o['id']=i
            return o
        wheels=[]; kids=[m('Body',[0,0.95,0],[1.9,1.3,4.4],color),m('Cab',[0,1.35,1.6],[1.8,0.9,1.1],'#2B3440'),
                          m('Bumper',[0,0.35,2.25],[1.9,0.25,0.2],'#1E1E1E')]
        for k,(dx,dz) in enumerate(((-0.95,1.4),(0.95,1.4),(-0.95,-1.4),(0.95,-1.4))):
            wid=s.gid('wheel'); wheels.append(wid)
            kids.append({'name':'Wheel','id':wid,'position':[dx,0.4,dz],'children':[m('Tyre',[0,0,0],[0.8,0.25,0.8],'#1E1E1E',prim=4,rot=[0,0,90])]})
        s.np+=1
        kids.append({'template':'Props/VehicleFuelTank','id':'prop%d'%s.np,'name':'VehicleFuelTank_%d'%s.np,'position':[0,0.3,-2.35],
                     'overrides':{'VehiclePartTrigger':{'enemyControllers':list(enemies),'civilianControllers':[]}}})
        s.children.append({'name':'Van','id':vid,'position':start,'rotation':[0,yaw,0],'children':kids})
        s.children.append({'name':'VanMover','id':mid,'components':[{'type':'MoveTrigger','points':[start,end],'movableObject':vid,
            'speed':speed,'pingPong':True,'wheels':wheels,'rotateAxis':[1,0,0],'rotateSpeed':12}]})
        s.on(pt,event,s.call(mid,'MoveTrigger','Trigger'))
        return 'prop%d'%s.np
    def civilian(s,pt,pos,kind='Dancer',anim=1,yaw=0,outfit=0):
        s.nc+=1; cid='c%d'%s.nc
        s.children.append({'template':'Characters/Civilian_'+kind,'id':cid,'name':'Civilian_%d'%s.nc,'position':pos,'rotation':[0,yaw,0],
                           'overrides':{'CivilianController':{'outfitIndex':outfit,'animationName':anim,'startAnimationDelay':True}}})
        pt['components'][0]['civilianControllers'].append(cid); return cid
    def prop(s,kind,pos,enemies=(),civs=(),yaw=0,comp='ExplosionTrigger'):
        s.np+=1; oid='prop%d'%s.np
        s.children.append({'template':'Props/'+kind,'id':oid,'name':kind+'_%d'%s.np,'position':pos,'rotation':[0,yaw,0],
                           'overrides':{comp:{'enemyControllers':list(enemies),'civilianControllers':list(civs)}}})
        return oid
    def vehicle(s,pos,yaw=0,color='#4A5A3A',enemies=(),civs=()):
        x,y,z=pos
        c=math.cos(math.radians(yaw)); sn=math.sin(math.radians(yaw))
        def off(dx,dz): return [x+dx*c+dz*sn, z-dx*sn+dz*c]
        e=s.env
        b=box(e.id('VehicleBody'),[x,y+0.75,z],[1.9,0.9,4.2],color,rot=[0,yaw,0]); e.add(b)
        cab=box(e.id('VehicleCab'),[*off(0,-0.4)[:1],y+1.55,off(0,-0.4)[1]],[1.7,0.7,2.0],'#2B3440',rot=[0,yaw,0]); e.add(cab)
        for dx,dz in ((-0.95,1.4),(0.95,1.4),(-0.95,-1.4),(0.95,-1.4)):
            px,pz=off(dx,dz)
            e.add(box(e.id('Wheel'),[px,y+0.4,pz],[0.8,0.25,0.8],'#1E1E1E',col=False,rot=[0,yaw,90],prim=4))
        tx,tz=off(0,-2.25)
        return s.prop('VehicleFuelTank',[round(tx,2),y+0.3,round(tz,2)],enemies,civs,yaw,comp='VehiclePartTrigger')
    def trigger(s,name,pos,size,comps):
        s.children.append({'name':name,'position':pos,'components':[{'type':'BoxCollider','isTrigger':True,'size':size}]+comps})
    def aim_points(s):
        # Each point faces the middle of its enemies, and its scope turns far enough
        # to reach all of them: the player must be able to see every target.
        for pt in s.points:
            pc=pt['components'][0]; ens=[s.wpos[e] for e in pc['enemyControllers'] if e in s.wpos]
            if not ens: continue
            px,py,pz=pt['position']
            yaws=[];pitches=[]
            for e in ens:
                ex,ey,ez=e; dx=ex-px; dz=ez-pz
                yaws.append(math.degrees(math.atan2(dx,dz)))
                pitches.append(-math.degrees(math.atan2(ey+1.3-(py+1.6),math.hypot(dx,dz))))
            base=yaws[0]; rel=[((y-base+180)%360)-180 for y in yaws]
            mid=base+(max(rel)+min(rel))/2
            half=(max(rel)-min(rel))/2
            dists=sorted(math.hypot(e[0]-px,e[2]-pz) for e in ens)
            pc['fovValue'],pc['scopeRotateLimit']=scope_for(dists[len(dists)//2],max(half,max(abs(p) for p in pitches)))
            yaw=pt['rotation'][1]
            off=max(abs(((y-yaw+180)%360)-180) for y in yaws)
            if off>pc['scopeRotateLimit']-4: pt['rotation']=[0,round(((mid+180)%360)-180,1),0]
    def write(s):
        s.aim_points()
        # The level's slot counts from 0 (menu map page of twenty, boss portrait of five); the
        # map page and its zone of five follow from it.
        slot=s.idx-1
        s.mapi,s.zone=slot//20,(slot%20)//5
        lp={'type':'LevelProperty','levelIndex':slot,'levelType':s.ltype,'points':[p['id'] for p in s.points],
            'bulletCount':5,'moneyValue':200,'scenePrefab':'Environments/'+s.name,'sceneLocalPosition':[0,0,0],
            'sceneLocalEulerAngles':[0,0,0],'playerSpawnPoint':'spawn','mapIndex':s.mapi,'zoneIndex':s.zone}
        # A route through passages too narrow for the usual cells: bake fine at once.
        if s.name in FINE_NAV: lp['navCellSize']=0.2
        root={'name':s.name,'components':[lp],'children':[{'name':'PlayerSpawn','id':'spawn','position':s.spawn,'rotation':[0,0,0]}]+s.children}
        json.dump(root,open(ROOT+'/Levels/%s.json'%s.name,'w'),indent=1)
        json.dump(s.env.json(),open(ROOT+'/Environments/%s.json'%s.name,'w'),indent=1)
        return sum(len(p['components'][0]['enemyControllers']) for p in s.points)

FINE_NAV={'Harbour_Containers'}

def street_corridor(L,length,theme_h=(6,9,12),left=True,right=True,width=7.0):
    e=L.env
    ground(e,-30,30,-12,length+20)
    if e.theme in ('street','italy','newyork','city','hostage','looters','citywide'):
        e.add(solid('SidewalkL',-width-2.5,-width+0.5,0,0.15,-12,length+20,e.p['trim']))
        e.add(solid('SidewalkR',width-0.5,width+2.5,0,0.15,-12,length+20,e.p['trim']))
    z=-10; i=0
    while z<length+15:
        d=8+(i%3)*2; h=theme_h[i%len(theme_h)]
        if left: e.building(-width-9,-width-1.5+ (0.5 if i%2 else 0),z,z+d-1,h,i)
        if right: e.building(width+1.5,width+9,z,z+d-1,theme_h[(i+1)%len(theme_h)],i+1)
        z+=d; i+=1
    e.add(solid('EndWall',-width-2,width+2,0,4,length+18,length+19,e.p['b'][1]))

LEVELS=[]
def reg(f): LEVELS.append(f); return f

def rooftop(L,length,night=False,jump=False):
    e=L.env; p=e.p
    e.add(solid('StreetBelow',-60,60,-15,-14,-40,length+60,'#3C3F44',col=False))
    ground(e,-6,6,-8,length+4,color=p['ground'])           # the player's roof
    e.add(solid('Parapet_L',-6.3,-6,0,0.9,-8,length+4,p['trim']))
    e.add(solid('Parapet_R',6,6.3,0,0.9,-8,length+4,p['trim']))
    e.add(solid('RoofBody',-6,6,-14,-1,-8,length+4,p['b'][0]))
    e.add(solid('AC_Unit_1',2.5,4.2,0,1.3,2,3.5,'#C0C4C8'))
    e.add(solid('AC_Unit_2',-4.5,-3,0,1.3,length-6,length-4.5,'#C0C4C8'))
    e.add(solid('WaterTank',-4.8,-3.2,0,2.6,length*0.5,length*0.5+1.6,p['accent']))
    # neighbours across the gap, at several heights
    hs=[3,-2,6,1,8,-1]
    z=-6; i=0
    while z<length+40:
        h=hs[i%len(hs)]
        e.building(-22,-12,z,z+8,h+14,i,base=-14)
        e.building(12,22,z+3,z+11,hs[(i+2)%len(hs)]+14,i+1,base=-14)
        z+=10; i+=1
    e.building(-8,8,length+16,length+26,20,2,base=-14)
    return hs

@reg
def L1():
    L=Level(1,'Rooftop_Dawn','rooftop',mapi=0,zone=0)
    rooftop(L,20)
    p=L.point([0,0,4],0,fov=40)
    e=L.env; e.add(solid('Cover_p1',-1.2,1.2,0,1.0,5.2,5.7,e.p['cover']))
    first=L.enemy(p,[-1,'top',37.5],idle=0)
    L.enemy(p,[3.5,'top',38.5],idle=1)
    L.tutorial('Input',[0,1,1.5],(12,3,1.5))
    L.arrow(first,(p,'reachAction'))
    return L

@reg
def L2():
    L=Level(2,'Street_Market','street',mapi=0,zone=0)
    street_corridor(L,40)
    e=L.env
    for k,(x,z) in enumerate([(-4,18),(4,22),(-3.5,44),(3.8,48)]):
        e.add(box(e.id('Stall'),[x,0.5,z],[2.4,1.0,1.6],e.p['accent']))
        awning(e,[x,2.4,z],[2.8,0.1,2.0],['#C23B22','#2F6FA7'][k%2])
    p1=L.point([0,0,4],0,fov=40); e.cover(0,5.4,2.4)
    L.enemy(p1,[-3,0,20]); L.civilian(p1,[-5.5,0,21.5],'Walker',3,yaw=90)
    L.enemy(p1,[9.3,'top',24],dont=True)  # rooftop right (building h)
    p2=L.point([2,0,28],-5,fov=38); e.cover(2,29.4,2.4)
    L.enemy(p2,[-2,0,46]); L.enemy(p2,[4.5,0,50],idle=2); L.civilian(p2,[-4.5,0,47],'Dancer',1,yaw=180)
    L.tutorial('Run',[0,1,-1.5],(12,3,1.5))
    return L

def harbour(L,length,sea=False):
    e=L.env; p=e.p
    if sea:
        # Open water left of the quay: its volume floats the bodies of enemies that fall in.
        e.add(box('Sea',[-35,-0.6,length/2],[5.2,1,(length+70)/10],p['water'],col=False,prim=5))  # a plane is 10 units a side
        L.trigger('SeaVolume',[-35,-1.8,length/2],[52,2.4,length+70],[{'type':'WaterPhysics','force':60}])
    else:
        e.add(box('Water',[0,-1.4,length/2],[20,1,20],p['water'],col=False,prim=5))
    e.add(solid('SeaFloor',-100,100,-3,-2.5,-60,length+80,'#1F4E66',col=False))
    ground(e,-9,9,-10,length+25,color=p['ground'])
    e.add(solid('QuayEdge',-9.4,-9,0,0.3,-10,length+25,p['trim']))
    e.add(solid('Warehouse',14,30,-14,8,-10,length+25,p['b'][3]))
    e.add(solid('WarehouseBase',9,30,-3,0,-10,length+25,'#6E6A63'))
    # crane
    e.add(solid('CraneLeg_1',-15,-14,-3,14,length*0.6,length*0.6+1,'#D9A441',col=False))
    e.add(solid('CraneLeg_2',-15,-14,-3,14,length*0.6+6,length*0.6+7,'#D9A441',col=False))
    e.add(solid('CraneBoom',-16,4,14,15,length*0.6+3,length*0.6+4,'#D9A441',col=False))
    e.add(box('Ship',[-24,1,length*0.5],[10,6,40],'#4A4F57',col=False))

def container(e,x,z,level=0,ci=0,yaw=0,long=6.0):
    o=box(e.id('Container'),[x,1.3+level*2.6,z],[2.4,2.6,long],e.p['b'][ci%4]); 
    if yaw: o['rotation']=[0,yaw,0]
    e.add(o)

@reg
def L3():
    L=Level(3,'Harbour_Docks','harbour',mapi=0,zone=1)
    harbour(L,40,sea=True); e=L.env
    for k,(x,z,lv) in enumerate([(-6,20,0),(6,24,0),(6,24,1),(5.5,46,0)]): container(e,x,z,lv,k)
    p1=L.point([0,0,4],0); e.cover(0,5.4,2.4,color='#6B5A45')
    a=L.enemy(p1,[-2.5,0,24]); b=L.enemy(p1,[-1,0,25.5],idle=1)
    L.prop('ExplosiveBarrel',[-1.8,0,23.2],[a,b])
    L.enemy(p1,[6,'top',22.5],dont=True)
    L.tutorial('DoubleKill',[0,1,1.5],(12,3,1.5))
    L.arrow(a,(p1,'reachAction'))
    p2=L.point([-1,0,28],5,fov=38); e.cover(-1,29.4,2.4,color='#6B5A45')
    # A fishing boat moored at the quay: its crew stands at the rail above the water.
    e.add(solid('BoatHull',-13.2,-10,-1.2,0.5,38,50,'#7A4B2E'))
    e.add(solid('BoatDeck',-13,-10.2,0.5,0.6,38.3,49.7,'#B08A5A'))
    e.add(solid('BoatCabin',-12.6,-10.6,0.6,2.6,46,49,'#E0E0D8'))
    e.add(box('BoatMast',[-11.6,4,43],[0.15,7,0.15],'#5E4B36',col=False))
    L.enemy(p2,[2,0,44]); L.enemy(p2,[-12.4,0.6,42.5],idle=2,dont=True)
    L.civilian(p2,[-6,0,46],'Walker',3,yaw=90)
    # A patrol boat circles out at sea; its fuel tank stops it for good.
    boat={'name':'PatrolBoat','id':'patrolboat','position':[-22,-0.5,20],
          'components':[{'type':'EnemyPatrol','positions':[[-22,-0.5,20],[-22,-0.5,52],[-30,-0.5,56],[-30,-0.5,16]]}],
          'children':[box('Hull',[0,0.3,0],[2.2,0.9,5.5],'#3E4A56',col=False),box('Wheelhouse',[0,1.2,-0.6],[1.6,1.0,1.8],'#E0E0D8',col=False),
                      {'template':'Props/VehicleFuelTank','id':'boattank','name':'BoatFuelTank','position':[0,0.75,-2.2],
                       'overrides':{'VehiclePartTrigger':{'onShootTrigger':[L.call('patrolboat','EnemyPatrol','Dead')]}}}]}
    L.children.append(boat)
    return L

def desert(L,length):
    e=L.env; p=e.p
    ground(e,-40,40,-15,length+40)
    e.add(solid('Wall_L',-14,-13,0,3,-10,length+25,p['b'][0]))
    e.add(solid('Wall_R',13,14,0,3,-10,length+25,p['b'][0]))
    e.add(solid('Wall_Back',-14,14,0,3,length+25,length+26,p['b'][0]))
    for k in range(4):
        e.add(box(e.id('Dune'),[-30+k*20,-2,length+45],[18,8,10],p.get('dune','#CDAE7E'),col=False,prim=2))

def watchtower(e,x,z,h=4.0):
    for dx,dz in ((-1,-1),(1,-1),(-1,1),(1,1)):
        e.add(box(e.id('TowerLeg'),[x+dx*1.1,h/2,z+dz*1.1],[0.25,h,0.25],e.p['trim']))
    e.add(solid(e.id('TowerDeck'),x-1.6,x+1.6,h,h+0.25,z-1.6,z+1.6,e.p['b'][2]))
    e.add(solid(e.id('TowerRail'),x-1.6,x+1.6,h+0.25,h+0.85,z-1.6,z-1.45,e.p['b'][2]))
    e.add(box(e.id('TowerRoof'),[x,h+2.6,z],[3.6,0.2,3.6],e.p['accent'],col=False))
    return h+0.25

def tent(e,x,z,yaw=0,color=None):
    o=box(e.id('Tent'),[x,1.1,z],[3,2.2,4],color or e.p['accent'],detail=FABRIC); o['rotation']=[0,yaw,0]; e.add(o)
    r=box(e.id('TentRoof'),[x,2.35,z],[2.3,0.3,4.2],e.p['trim'],col=False,detail=FABRIC); r['rotation']=[0,yaw,45]; e.add(r)

def sandbags(e,x,z,w=2.4,yaw=0):
    e.cover(x,z,w,0.9,0.7,yaw,color=e.p['cover'])

@reg
def L4():
    L=Level(4,'Desert_Outpost','desert',mapi=0,zone=1)
    desert(L,40); e=L.env
    tent(e,-8,22); tent(e,8,44,90)
    p1=L.point([0,0,4],0); sandbags(e,0,5.4)
    a=L.enemy(p1,[3,0,22]); b=L.enemy(p1,[5,0,23.5],idle=2)
    L.vehicle([4,0,26],90,'#6B6B3A',[a,b])
    p2=L.point([-2,0,28],0,fov=38); sandbags(e,-2,29.4)
    L.enemy(p2,[-4,0,46]); sandbags(e,-4,44.6); L.enemy(p2,[2,0,48],idle=1)
    return L

@reg
def L5():
    L=Level(5,'Rooftop_Boss','rooftop',ltype=1,mapi=0,zone=2)
    rooftop(L,24); e=L.env
    e.add(solid('Helipad',-4,4,6.2,6.25,43,49,'#D6B04C',col=False))
    p1=L.point([0,0,4],0); e.add(solid('Cover_p1',-1.2,1.2,0,1.0,5.2,5.7,e.p['cover']))
    L.enemy(p1,[-12.8,'top',38])
    L.helicopter([7,5,33],yaw=90,riders=[(p1,[-0.45,0.45,0.6],'Rifle'),(p1,[0.5,0.45,-0.5],'Pistol')],bob=0.35)
    p2=L.point([1,0,20],0,fov=36)
    e.add(solid('Cover_p2',-0.2,2.2,0,1.0,21.2,21.7,e.p['cover']))
    L.enemy(p2,[-2,'top',42],kind='Boss',boss=True); L.enemy(p2,[2.5,'top',43],idle=1)
    return L

def forest(L,length):
    e=L.env; p=e.p
    ground(e,-40,40,-15,length+40)
    import random; r=random.Random(L.idx)
    for k in range(40):
        side=-1 if k%2 else 1
        x=side*r.uniform(9,30); z=r.uniform(-10,length+35)
        e.add(box(e.id('Trunk'),[x,2,z],[0.5,4,0.5],p['trim']))
        s=r.uniform(2.5,4)
        e.add(box(e.id('Canopy'),[x,4+s/2,z],[s,s*1.2,s],p['accent'] if k%3 else p.get('canopy2','#3E6B32'),col=False,prim=2))
    for k in range(5):
        e.add(box(e.id('Hill'),[-45+k*22,-3,length+55],[26,14,14],p.get('hill','#3E6032'),col=False,prim=2))

def campfire(e,x,z):
    e.add(box(e.id('FireStones'),[x,0.15,z],[1.2,0.3,1.2],'#777777',col=False,prim=4))
    e.add(box(e.id('Embers'),[x,0.35,z],[0.6,0.2,0.6],'#E0662B',col=False,prim=2))

def log_cover(e,x,z,yaw=90):
    o=box(e.id('Log'),[x,0.45,z],[0.9,2.6,0.9],e.p['trim'],prim=4,detail=WOOD); o['rotation']=[0,yaw,90]
    e.add(o)
    # the log's collider as a plain box (the cylinder's bounds)
    e.add(box(e.id('LogBlock'),[x,0.45,z],[2.6,0.9,0.9] if yaw==90 else [0.9,0.9,2.6],e.p['trim'],col=True,prim=0))

@reg
def L6():
    L=Level(6,'Forest_Camp','forest',mapi=0,zone=2)
    forest(L,44); e=L.env
    tent(e,-6,24,0); tent(e,6,22,0,'#5E6B3C'); campfire(e,0,25)
    # The first point stands on a woodpile, to see over the hedge.
    e.add(solid('Woodpile',-1.6,1.6,0,0.45,0.6,3.0,'#7D6A4A'))
    p1=L.point([0,0.45,2],0); log_cover(e,0,3.4)
    L.enemy(p1,[-2.5,0,22]); L.enemy(p1,[2.5,0,26],idle=3)
    # crawl passage: a low tunnel of brush and logs on the way to the second point
    # 1.4 high inside: the character has to get down on its belly.
    e.add(solid('Crawl_Wall_L',-3.2,-1.2,0,1.55,8,13,'#3E6B32'))
    e.add(solid('Crawl_Wall_R',1.2,3.2,0,1.55,8,13,'#3E6B32'))
    e.add(solid('Crawl_Roof',-3.2,3.2,1.4,1.55,8,13,'#5C4033'))
    # A thorn hedge across the whole wood: the tunnel is the only way through.
    e.add(solid('Hedge_L',-40,-3.2,0,1.5,8,13,'#2F5D2B'))
    e.add(solid('Hedge_R',3.2,40,0,1.5,8,13,'#2F5D2B'))
    for k in range(7):
        for side in (-1,1):
            e.add(box(e.id('HedgeTuft'),[side*(4.5+k*4.8),1.7,10.5+(k%2)*0.8-0.4],[2.6,0.8,3.2],'#3E6B32',col=False,prim=2))
    L.crawl([0,0.6,10.5],[2.4,1.2,4.6])
    # Down at the character's height inside, so the camera looks along the tunnel, not onto its roof.
    L.trigger('CrawlCamera',[0,1,10.5],[2.4,2,7],[{'type':'CameraTrigger','multiple':0.5}])
    p2=L.point([0,0,30],0,fov=38); log_cover(e,0,31.4)
    L.enemy(p2,[-3,0,48]); L.enemy(p2,[3,0,50],idle=2); L.civilian(p2,[6,0,49],'Dancer2',2,yaw=-90,outfit=1)
    return L

@reg
def L7():
    L=Level(7,'Street_Night','street',night=True,fog=0.02,mapi=0,zone=2)
    street_corridor(L,40); e=L.env
    for z in (10,26,42):
        e.add(box(e.id('LampPost'),[-6.2,2.5,z],[0.15,5,0.15],'#2B2B2B'))
        e.add(lamp(e.id('Lamp'),[-5.8,5,z],[0.6,0.25,0.4]))
    p1=L.point([0,0,4],0,fov=36); e.cover(0,5.4,2.4)
    L.enemy(p1,[-2,0,20],idle=1); L.enemy(p1,[3,0,23])
    L.civilian(p1,[-5,0,21],'Walker',3,yaw=90)
    p2=L.point([-1,0,28],0,fov=34); e.cover(-1,29.4,2.4)
    L.enemy(p2,[1,0,44]); L.enemy(p2,[9.3,'top',40],dont=True)
    return L

@reg
def L8():
    L=Level(8,'Harbour_Containers','harbour',mapi=0,zone=3)
    harbour(L,44); e=L.env
    # a stack to climb: crates as steps and a ladder on its side
    # Crates stacked as steps up the side of the stack; the ladder leans on them
    # and is the quick way up.
    for k in range(6):
        e.add(solid(e.id('Crate'),-6.2,-3.8,0,0.45*(k+1),13.5+k*0.45,13.95+k*0.45,'#8B6F4E'))
    e.add(solid('ClimbStack',-6.2,-3.8,0,2.7,16.2,24,e.p['b'][0]))
    for side,x in (('L',-5.4),('R',-4.6)):
        e.add(box('LadderRail_'+side,[x,1.6,14.45],[0.09,0.09,4.2],'#D9A441',col=False,rot=[-45,0,0]))
    for k in range(9):
        t=(k+0.5)/9
        e.add(box(e.id('LadderRung'),[-5,0.15+t*2.9,13.0+t*2.9],[0.8,0.07,0.07],'#D9A441',col=False))
    L.ladder([-5,1,13.2],[2.4,2,0.8],[-5,2.75,15.9],[-5,2.7,16.8],[-5,2.7,17.8])
    p1=L.point([0,0,4],0); e.cover(0,5.4,2.4,color='#6B5A45')
    L.enemy(p1,[4,0,22]); L.enemy(p1,[-1,0,26],idle=2)
    for k,(x,z,lv) in enumerate([(6,30,0),(6,30,1),(-6.5,40,0),(2,46,0)]): container(e,x,z,lv,k+1)
    p2=L.point([-5,2.7,22],10,fov=36)
    L.enemy(p2,[6,'top',31],dont=True); L.enemy(p2,[-2,0,44]); L.enemy(p2,[-4,0,51],idle=1,dont=True)
    L.prop('GasTank',[-1,0,45.5],['e4'])
    return L

@reg
def L9():
    L=Level(9,'Desert_Watchtower','desert',mapi=0,zone=3)
    desert(L,40); e=L.env
    h=watchtower(e,-7,24); h2=watchtower(e,8,44,5)
    tent(e,6,22,90)
    p1=L.point([0,0,4],0); sandbags(e,0,5.4)
    L.enemy(p1,[-7,h,23.8],dont=True); runner=L.enemy(p1,[4.2,0,26.5]); sandbags(e,2,22.6)
    L.special_move(runner,[2,0,24],(p1,'OnShootTrigger'),speed=2.2,reach=[L.call(L.arrow(runner),'ArrowTarget','OpenArrow')])
    p2=L.point([1,0,28],0,fov=36); sandbags(e,1,29.4)
    L.enemy(p2,[8,h2,43.8],dont=True); L.enemy(p2,[-3,0,46],idle=1); L.civilian(p2,[-6,0,47],'Walker',3,yaw=90,outfit=1)
    return L

@reg
def L10():
    L=Level(10,'Harbour_Boss','harbour',ltype=1,mapi=0,zone=4)
    harbour(L,44); e=L.env
    for k,(x,z,lv) in enumerate([(-6,22,0),(6,24,0),(-6,22,1),(5,44,0),(-5,46,0)]): container(e,x,z,lv,k)
    p1=L.point([0,0,4],0); e.cover(0,5.4,2.4,color='#6B5A45')
    a=L.enemy(p1,[-1.5,0,24]); b=L.enemy(p1,[1.5,0,25],idle=1); L.enemy(p1,[-6,'top',22],dont=True)
    L.prop('ExplosiveBarrel',[0,0,23],[a,b])
    p2=L.point([1,0,30],0,fov=34); e.cover(1,31.4,2.4,color='#6B5A45')
    L.enemy(p2,[0,0,50],kind='Boss',boss=True); L.enemy(p2,[2.5,0,49]); L.civilian(p2,[-3.5,0,50],'Dancer',1,yaw=180)
    return L

@reg
def L11():
    L=Level(11,'Rooftop_Jump','rooftop',mapi=0,zone=4)
    rooftop(L,30); e=L.env
    p1=L.point([0,0,4],0,leave=1); e.add(solid('Cover_p1',-1.2,1.2,0,1.0,5.2,5.7,e.p['cover']))
    L.enemy(p1,[-12.8,'top',18]); L.enemy(p1,[12.8,'top',21],idle=1)
    # a wall across the roof, jumped onto when leaving the first point (steps on both sides)
    e.add(solid('JumpWall',-6,6,0,0.9,10,11.2,e.p['b'][1]))
    e.add(solid('JumpStep_Front',-6,6,0,0.45,9.3,10,e.p['b'][1]))
    e.add(solid('JumpStep_Back',-6,6,0,0.45,11.2,11.9,e.p['b'][1]))
    p2=L.point([1,0,22],0,fov=36); e.add(solid('Cover_p2',-0.2,2.2,0,1.0,23.2,23.7,e.p['cover']))
    L.enemy(p2,[-2,'top',48]); L.enemy(p2,[3,'top',49],idle=2); L.civilian(p2,[6.5,'top',47] if False else [6.5,6,47],'Dancer',1,yaw=180)
    return L

@reg
def L12():
    L=Level(12,'Forest_River','forest',mapi=0,zone=5)
    forest(L,50); e=L.env
    e.add(box('River',[14,0.02,30],[1,1,8],'#2E6E8E',col=False,prim=5))  # a plane is 10 units a side
    tent(e,-6,20); campfire(e,-2,22)
    p1=L.point([0,0,2],0); log_cover(e,0,3.4)
    L.enemy(p1,[-4,0,21]); L.enemy(p1,[1.5,0,24],idle=3); L.civilian(p1,[11,0,22],'Swimmer',4,yaw=-90)
    p2=L.point([-2,0,28],0,fov=38); log_cover(e,-2,29.4)
    L.enemy(p2,[-5,0,44]); L.enemy(p2,[0,0,46],idle=1)
    p3=L.point([2,0,46-10],10,fov=36); log_cover(e,2,37.4)
    L.enemy(p3,[6,0,58]); L.enemy(p3,[0,0,60],idle=2); L.civilian(p3,[-4,0,58],'Dancer2',2,yaw=90,outfit=1)
    return L

@reg
def L13():
    L=Level(13,'Street_Plaza','street',mapi=0,zone=5)
    street_corridor(L,56); e=L.env
    e.add(box('Fountain',[0,0.5,40],[5,1,5],'#9A9A94',prim=4)); e.add(solid('FountainBlock',-2.3,2.3,0,1,37.7,42.3,'#9A9A94',col=True))
    p1=L.point([0,0,4],0); e.cover(0,5.4,2.4)
    a=L.enemy(p1,[-3,0,20]); b=L.enemy(p1,[-1.5,0,21.5],idle=1)
    L.prop('ExplosiveBarrel',[-2.2,0,20.6],[a,b])
    L.enemy(p1,[9.3,'top',24],dont=True)
    p2=L.point([3,0,26],0,fov=38); e.cover(3,27.4,2.4)
    c=L.enemy(p2,[-3.5,0,46]); d=L.enemy(p2,[-5,0,47.5],idle=2)
    L.moving_van([-4.5,0,74],[-4.5,0,50.5],p2,'reachAction',[c,d],'#2F6FA7',speed=6)
    L.civilian(p2,[4,0,46],'Walker',3,yaw=-90)
    p3=L.point([-2,0,36-2],0,fov=36); e.cover(-2,35.4,2.4)
    L.enemy(p3,[2,0,58]); L.enemy(p3,[-9.3,'top',60],dont=True)
    return L

@reg
def L14():
    L=Level(14,'Desert_Convoy','desert',mapi=0,zone=6)
    desert(L,56); e=L.env
    p1=L.point([0,0,4],0); sandbags(e,0,5.4)
    a=L.enemy(p1,[4,0,22]); b=L.enemy(p1,[6,0,24],idle=1); L.vehicle([5,0,27],0,'#6B6B3A',[a,b])
    p2=L.point([-2,0,26],0,fov=38); sandbags(e,-2,27.4)
    c=L.enemy(p2,[-6,0,44]); d=L.enemy(p2,[-4,0,45.5],idle=2); L.vehicle([-7,0,48],20,'#7A7F4E',[c,d])
    L.enemy(p2,[3,0,46])
    p3=L.point([1,0,40],0,fov=36); sandbags(e,1,41.4)
    h=watchtower(e,6,62); L.enemy(p3,[6,h,61.8],dont=True); L.enemy(p3,[-2,0,62]); sandbags(e,-2,60.6)
    return L

@reg
def L15():
    L=Level(15,'Desert_Boss','desert',ltype=1,mapi=0,zone=6)
    desert(L,44); e=L.env
    e.add(solid('Bunker',-5,5,0,3.2,44,52,e.p['b'][3])); e.add(solid('BunkerRoof',-5.5,5.5,3.2,3.5,43.5,52.5,e.p['trim'],col=False))
    p1=L.point([0,0,4],0); sandbags(e,0,5.4)
    h=watchtower(e,-8,24); L.enemy(p1,[-8,h,23.8],dont=True); L.enemy(p1,[3,0,22]); L.enemy(p1,[5.5,0,24],idle=1)
    p2=L.point([1,0,28],0,fov=34); sandbags(e,1,29.4)
    L.enemy(p2,[0,0,42],kind='Boss',boss=True); L.enemy(p2,[3,0,41.5]); L.civilian(p2,[-4,0,42],'Walker',3,yaw=90)
    return L

@reg
def L16():
    L=Level(16,'Harbour_Night','harbour',night=True,fog=0.025,mapi=0,zone=7)
    harbour(L,44); e=L.env
    for z in (8,24,40): e.add(box(e.id('DockLight'),[8.6,3,z],[0.3,6,0.3],'#2B2B2B')); e.add(lamp(e.id('Lamp'),[8.2,6,z],[0.6,0.3,0.6]))
    for k,(x,z,lv) in enumerate([(-6,22,0),(6,26,0),(6,26,1),(-5,44,0)]): container(e,x,z,lv,k)
    p1=L.point([0,0,4],0,fov=36); e.cover(0,5.4,2.4,color='#6B5A45')
    L.enemy(p1,[-2,0,24]); L.enemy(p1,[6,'top',25],dont=True)
    p2=L.point([-1,0,30],0,fov=34); e.cover(-1,31.4,2.4,color='#6B5A45')
    f=L.enemy(p2,[2,0,46]); g=L.enemy(p2,[-1.5,0,50],idle=1); L.civilian(p2,[5,0,48],'Dancer2',2,yaw=-90)
    L.helicopter([26,16,80],yaw=-120,below=[f,g],special=([-25.5,-9,-32],(p1,'OnShootTrigger')),speed=5)
    return L

@reg
def L17():
    L=Level(17,'Forest_Ridge','forest',mapi=0,zone=7)
    forest(L,64); e=L.env
    e.add(solid('Ridge',4,16,0,3,20,44,'#5E6B3C'))
    for k in range(6): e.add(solid(e.id('RidgeStep'),4,16,0,0.45*(k+1),16+k*0.7 if False else 44+ (5-k)*0.7,44.7+(5-k)*0.7,'#5E6B3C'))
    p1=L.point([0,0,2],0); log_cover(e,0,3.4)
    L.enemy(p1,[8,3,24],dont=True); L.enemy(p1,[-3,0,22]); L.civilian(p1,[-6,0,23],'Walker',3,yaw=90)
    p2=L.point([-2,0,18],0,fov=38); log_cover(e,-2,19.4)
    L.enemy(p2,[10,3,40],dont=True); L.enemy(p2,[-4,0,38],idle=1)
    p3=L.point([2,0,34],0,fov=36); log_cover(e,2,35.4)
    L.enemy(p3,[-3,0,52]); L.enemy(p3,[3,0,54],idle=2)
    tent(e,-6,56); campfire(e,0,57)
    p4=L.point([0,0,50-2],0,fov=34); log_cover(e,0,49.4)
    L.enemy(p4,[-4,0,64]); L.enemy(p4,[4,0,66],idle=3); L.civilian(p4,[7,0,65],'Dancer',1,yaw=-90,outfit=1)
    return L

@reg
def L18():
    L=Level(18,'Rooftop_Night','rooftop',night=True,fog=0.018,mapi=0,zone=8)
    rooftop(L,30); e=L.env
    p1=L.point([0,0,4],0,fov=36); e.add(solid('Cover_p1',-1.2,1.2,0,1.0,5.2,5.7,e.p['cover']))
    L.enemy(p1,[-12.8,'top',18]); L.enemy(p1,[12.8,'top',21],idle=1)
    p2=L.point([2,0,16],0,fov=34); e.add(solid('Cover_p2',0.8,3.2,0,1.0,17.2,17.7,e.p['cover']))
    L.enemy(p2,[-12.8,'top',38]); L.enemy(p2,[12.8,'top',41])
    p3=L.point([-1,0,28],0,fov=34); e.add(solid('Cover_p3',-2.2,0.2,0,1.0,29.2,29.7,e.p['cover']))
    L.enemy(p3,[-2,'top',48]); L.enemy(p3,[3,'top',49],idle=2); L.civilian(p3,[6.5,6,47],'Dancer2',2,yaw=180)
    return L

@reg
def L19():
    L=Level(19,'Street_Embassy','street',mapi=0,zone=8)
    street_corridor(L,64); e=L.env
    e.add(solid('EmbassyGate_L',-6,-2.5,0,2.5,58,58.6,'#E0E0D8')); e.add(solid('EmbassyGate_R',2.5,6,0,2.5,58,58.6,'#E0E0D8'))
    p1=L.point([0,0,4],0); e.cover(0,5.4,2.4)
    L.enemy(p1,[-3,0,20]); L.enemy(p1,[9.3,'top',24],dont=True)
    p2=L.point([2,0,20],0,fov=38); e.cover(2,21.4,2.4)
    a=L.enemy(p2,[3,0,36]); b=L.enemy(p2,[4.5,0,37.5],idle=1); L.prop('ExplosiveBarrel',[3.8,0,36.4],[a,b])
    L.civilian(p2,[-4,0,37],'Walker',3,yaw=90)
    p3=L.point([-2,0,34],0,fov=36); e.cover(-2,35.4,2.4)
    c=L.enemy(p3,[-3,0,50]); d=L.enemy(p3,[-1,0,51.5],idle=2); L.vehicle([-4,0,54],0,'#1E1E1E',[c,d])
    p4=L.point([1,0,46],0,fov=34); e.cover(1,47.4,2.4)
    L.enemy(p4,[0,0,64]); L.enemy(p4,[1.6,0,65.5],idle=1); L.enemy(p4,[-9.3,'top',62],dont=True)
    return L

@reg
def L20():
    L=Level(20,'Forest_Boss','forest',ltype=1,mapi=0,zone=9)
    forest(L,48); e=L.env
    e.add(solid('Lodge',-6,6,0,4,50,58,'#7D6A4A')); e.add(solid('LodgeDeck',-6,6,0,0.4,46,50,'#5C4033'))
    p1=L.point([0,0,2],0); log_cover(e,0,3.4)
    L.enemy(p1,[-3,0,22]); L.enemy(p1,[3,0,24],idle=1); L.civilian(p1,[6,0,23],'Dancer',1,yaw=-90)
    p2=L.point([-2,0,18],0,fov=38); log_cover(e,-2,19.4)
    L.enemy(p2,[-4,0,36]); L.enemy(p2,[2,0,38],idle=2)
    p3=L.point([1,0,32],0,fov=34); log_cover(e,1,33.4)
    L.enemy(p3,[0,0.4,48],kind='Boss',boss=True); L.enemy(p3,[3,0.4,47.5],idle=3); L.enemy(p3,[-3,0.4,47.5])
    return L


# ---------------------------------------------------------------------------
# The chapters: twelve of five levels, each set where its introduction says,
# the fifth one its boss's. Twenty hand-made layouts take their place among
# them; the others are laid out below, each from its own seed, harder chapter
# by chapter: more points and enemies, farther shots, civilians closer to the
# targets, props that take more with them, fewer spare bullets.

import random

CHAPTERS=['Italy','America','Tropic','Siberia','Italy2','America2','Tropic2','Siberia2','City1','City2','City3','City4']
# The boss banner shows portrait (levelIndex mod 60) div 5, the index counting from 0: fedora,
# shades, officer's cap, fur hat, in turn.
BOSS_OUTFIT={0:2,1:3,2:4,3:5}

def palms(e,xs,zs,r):
    for x in xs:
        for z in zs:
            z2=z+r.uniform(-2,2)
            e.add(box(e.id('PalmTrunk'),[x,2.6,z2],[0.35,5.2,0.35],'#8A6A45',col=False,prim=4))
            for k in range(4):
                o=box(e.id('PalmLeaf'),[x,5.2,z2],[0.5,0.12,3.2],'#2E8A4A',col=False); o['rotation']=[18,k*45+r.uniform(0,20),0]; e.add(o)

def vine_rows(e,x0,x1,z0,z1,gap=2.2):
    x=x0
    while x<=x1:
        e.add(box(e.id('VineRow'),[x,0.55,(z0+z1)/2],[0.45,1.1,z1-z0],'#3E6B2E',col=False))
        e.add(box(e.id('VinePost'),[x,0.7,z0],[0.12,1.4,0.12],'#7A4B2E',col=False))
        x+=gap

def gas_station(e,x,z,yaw=0):
    e.add(box(e.id('Canopy'),[x,4.2,z],[8,0.35,6],'#E8E4DC',col=False))
    e.add(box(e.id('CanopyStripe'),[x,4.0,z],[8.1,0.15,6.1],'#C82E2E',col=False))
    for dx in (-2.5,2.5):
        e.add(box(e.id('CanopyPillar'),[x+dx,2.0,z],[0.35,4.0,0.35],'#BDBDBD',col=False))
        e.add(box(e.id('Pump'),[x+dx,0.7,z+1.4],[0.6,1.4,0.5],'#C82E2E',col=False))
    e.add(box(e.id('PriceSign'),[x+5.5,3.5,z-2],[0.3,7,0.3],'#6E6E6E',col=False))
    e.add(box(e.id('PriceBoard'),[x+5.5,6.4,z-2],[2.2,1.4,0.2],'#F2C230',col=False))

def police_car(e,x,z,yaw=0):
    o=box(e.id('PoliceCar'),[x,0.6,z],[1.9,0.9,4.2],'#F0F0F0'); o['rotation']=[0,yaw,0]; e.add(o)
    o=box(e.id('PoliceRoof'),[x,1.25,z],[1.7,0.45,2.0],'#1E2A44',col=False); o['rotation']=[0,yaw,0]; e.add(o)
    o=box(e.id('LightBar'),[x,1.55,z],[1.2,0.15,0.3],'#E83030',col=False); o['rotation']=[0,yaw,0]; e.add(o)

def truck(e,x,z,yaw,color):
    o=box(e.id('TruckBed'),[x,1.3,z],[2.4,2.2,5.5],color); o['rotation']=[0,yaw,0]; e.add(o)
    c=math.cos(math.radians(yaw)); sn=math.sin(math.radians(yaw))
    o=box(e.id('TruckCab'),[x+3.6*sn,1.1,z+3.6*c],[2.3,1.9,1.8],'#4A5A3A'); o['rotation']=[0,yaw,0]; e.add(o)

def hangar(e,x0,x1,z0,z1,h,color):
    e.add(solid(e.id('Hangar'),x0,x1,0,h,z0,z1,color))
    e.add(box(e.id('HangarRoof'),[(x0+x1)/2,h+0.5,(z0+z1)/2],[x1-x0+0.6,1.2,z1-z0+0.6],'#DDE4EA',col=False,prim=4))

GEN_KINDS={'italy':'street','vineyard':'field','newyork':'street','tropic':'port','jungle':'field','snow':'compound','city':'street',
           'hostage':'street','looters':'street','citywide':'street','harbourcity':'port','cityroof':'roofs','italyroof':'roofs'}

def laid_out(idx,name,place,ch,k,boss=False,night=False,fog=0.0,hostages=False):
    """A level from its own seed: a run along +z through the chapter's place."""
    r=random.Random(1000+idx)
    L=Level(idx,name,place,ltype=1 if boss else 0,night=night,fog=fog)
    e=L.env; kind=GEN_KINDS[place]
    light=r.choice(('morning','noon','evening'))
    if light=='morning': e.sun=[22,-60,0]; e.sunColor='#FFE8C8'; e.p['hor']='#F6E2C8'
    elif light=='evening': e.sun=[18,120,0]; e.sunColor='#FFC890'; e.p['hor']='#F2B27A'; e.p['sky']='#8EA6D2'
    npoints=min(4,1+(ch>=1)+(ch>=5)+(ch>=8 and k%2==1))
    per=min(4,2+(ch>=3)+(ch>=7))
    reach=15+ch*1.1+r.uniform(0,3)          # how far the shots are
    gap=reach+r.uniform(2,5)
    width=r.choice((6.5,7.0,8.0))
    length=int(4+npoints*gap+reach+8)
    # ---- the place
    if place=='citywide': width=10.5
    if kind=='roofs':
        rooftop(L,length)
        for z in range(8,length-4,int(gap)):
            e.add(solid(e.id('AC_Unit'),r.choice((-4.6,3.0)),r.choice((-4.6,3.0))+1.6,0,1.2,z+6,z+7.4,'#C0C4C8'))
    elif kind=='street':
        street_corridor(L,length,theme_h=tuple(r.choice(((6,9,12),(8,11,7),(5,7,10),(10,14,9))) ) if place!='citywide' else (14,18,12),width=width)
        if place=='italy':
            for z in range(12,length,14):
                awning(e,[-width+0.4,3.0,z],[1.2,0.1,3.0],r.choice(['#C23B22','#2F6B3A','#E3B873']),edge=1)
                e.add(box(e.id('Cypress'),[width-0.2,2.5,z+6],[0.9,5.0,0.9],'#2F5D2B',col=False,prim=2))
            e.add(box('Fountain',[0,0.5,length-6],[4,1,4],'#C9B79C',prim=4))
        elif place=='newyork':
            for z in range(10,length,16):
                e.add(box(e.id('Hydrant'),[width-0.9,0.4,z],[0.3,0.8,0.3],'#C82E2E',col=False,prim=4))
                o=box(e.id('Cab'),[r.choice((-1,1))*(width-2.2),0.7,z+7],[1.8,1.0,4.2],'#E8C020',col=False); e.add(o)
            style=r.choice(('gas','gas','el','diner'))
            if style=='gas':
                for k2 in range(r.choice((1,2))): gas_station(e,r.choice((-1,1))*(width-4.5),r.uniform(0.3,0.8)*length)
            elif style=='el':
                # the elevated line runs over the street
                for x in (-2.2,2.2): e.add(box(e.id('ElBeam'),[x,8.2,length/2],[0.6,0.8,length+20],'#4A3A32',col=False))
                for z in range(0,length+10,4): e.add(box(e.id('ElTie'),[0,8.7,z],[5.4,0.25,0.5],'#3A2E28',col=False))
                for z in range(6,length+10,16):
                    for x in (-width+0.6,width-0.6): e.add(box(e.id('ElPillar'),[x,4.2,z],[0.5,8.4,0.5],'#4A3A32',col=False))
                    e.add(box(e.id('ElCross'),[0,8.0,z],[2*width,0.5,0.5],'#4A3A32',col=False))
            else:
                e.add(box('Diner',[r.choice((-1,1))*(width+4),2.0,length*0.6],[6,4,12],'#C8CCD0',col=False))
                e.add(box('DinerSign',[0,5.5,length+6],[8,1.4,0.3],'#E84A6A',col=False))
                gas_station(e,r.choice((-1,1))*(width-4.5),length*0.35)
        elif place=='looters':
            for z in range(10,length,11):
                x=r.choice((-1,1))*(width-1.2)
                e.add(box(e.id('OilDrum'),[x,0.5,z],[0.6,1.0,0.6],'#5A4A3A',col=False,prim=4))
                L.children.append({'template':'Effects/Fire','name':'DrumFire','position':[x,1.05,z]})
                e.add(box(e.id('ShopSign'),[-width-1.4 if x<0 else width+1.4,3.2,z+4],[0.2,0.8,3.2],r.choice(['#E8C020','#C8503A','#3A8AC0']),col=False))
                o=box(e.id('Cart'),[-x*0.8,0.45,z+5],[0.6,0.7,1.0],'#B4B8BC',col=False); o['rotation']=[0,r.uniform(-40,40),80 if r.random()<0.5 else 0]; e.add(o)
        elif place=='citywide':
            e.add(solid('Median',-1.2,1.2,0,0.25,10,length+10,'#7A8A6A'))
            for z in range(16,length,12):
                e.add(box(e.id('MedianLamp'),[0,3.0,z],[0.14,6,0.14],'#2B2B2B',col=False))
                e.add(box(e.id('MedianLampArm'),[0,6.0,z],[3.0,0.12,0.2],'#2B2B2B',col=False))
                e.add(box(e.id('MedianShrub'),[0,0.55,z+6],[1.4,0.6,2.2],'#3E6B32',col=False,prim=2))
            for z in range(20,length,24): e.add(box(e.id('Tower'),[r.choice((-1,1))*r.uniform(20,30),20,z],[8,40,8],e.p['b'][r.randrange(4)],col=False))
        else:
            for z in range(14,length,18):
                police_car(e,r.choice((-1,1))*(width-2.0),z,r.choice((0,20,-20)))
            if hostages:
                e.add(box('PoliceTape',[0,1.0,length-4],[2*width,0.08,0.05],'#F2C230',col=False))
                for z in range(20,length,16):
                    e.add(box(e.id('Barricade'),[r.choice((-1,1))*(width-1.0),0.5,z],[2.2,1.0,0.3],'#E8E4DC',col=False))
    elif kind=='field':
        ground(e,-40,40,-15,length+30)
        if place=='vineyard':
            gapv=r.choice((1.8,2.2,2.8))
            vine_rows(e,-30,-9,6,length+10,gapv); vine_rows(e,9,30,6,length+10,gapv)
            vx=r.choice((-6,0,6)); vw=r.choice((7,8,10))
            e.add(solid('Villa',vx-vw,vx+vw,0,r.choice((6,7,9)),length+2,length+12,e.p['b'][r.randrange(4)]))
            e.add(solid('VillaRoof',vx-vw-0.4,vx+vw+0.4,7,7.6,length+1.6,length+12.4,'#B5542E',col=False))
            e.add(solid('VillaBalcony',vx-4,vx+4,3.4,3.7,length+0.6,length+2,e.p['trim']))
            for x in (-12,12): e.add(box(e.id('Cypress'),[x+vx,3,length+4],[1.2,6,1.2],'#2F5D2B',col=False,prim=2))
            for k2 in range(r.randint(2,4)):
                bx=r.choice((-1,1))*r.uniform(7.5,8.5); bz=r.uniform(10,length-4)
                for dy in (0.45,1.35): e.add(box(e.id('WineBarrel'),[bx,dy,bz],[0.9,0.9,0.9],'#7A4B2E',col=False,prim=4))
            if r.random()<0.6:
                tx=r.choice((-1,1))*8.2; tz=r.uniform(12,length)
                e.add(box(e.id('Tractor'),[tx,0.9,tz],[1.6,1.2,2.6],'#C23B22',col=False))
                e.add(box(e.id('TractorWheel'),[tx,0.7,tz-0.9],[0.4,1.4,1.4],'#1E1E1E',col=False,prim=4,rot=[0,0,90]))
        else:
            forest(L,length)
            for z in range(16,length,20):
                x=r.choice((-1,1))*r.uniform(9,13)
                e.add(solid(e.id('Hut'),x-2,x+2,1.2,3.6,z-2,z+2,e.p['b'][1]))
                e.add(box(e.id('HutRoof'),[x,4.1,z],[5,1,5],'#C9A45A',col=False,prim=2))
                for dx in (-1.6,1.6): e.add(box(e.id('Stilt'),[x+dx,0.6,z],[0.2,1.2,0.2],e.p['trim']))
    elif kind=='port':
        harbour(L,length,sea=True)
        if place=='tropic': palms(e,(-7.5,7.5),range(6,length,14),r)
        else:
            for z in range(10,length,12):
                e.add(box(e.id('Bollard'),[-8.6,0.4,z],[0.3,0.8,0.3],'#2B2B2B',col=False,prim=4))
                e.add(box(e.id('QuayLamp'),[8.4,2.5,z+6],[0.15,5,0.15],'#2B2B2B',col=False))
                e.add(box(e.id('QuayLampHead'),[8.1,5,z+6],[0.6,0.2,0.35],'#FFE08A',col=False))
        for k2,z in enumerate(range(18,length,15)): container(e,r.choice((-7.6,7.6)),z,0,k2)
    else:  # a snowy compound
        desert(L,length)
        for z in range(14,length,22):
            side=r.choice((-1,1))
            hangar(e,side*8,side*12.5,z,z+8,5,e.p['b'][r.randrange(4)]) if side>0 else hangar(e,-12.5,-8,z,z+8,5,e.p['b'][r.randrange(4)])
        for z in range(20,length,26):
            truck(e,r.choice((-10.2,10.2)),z,r.choice((0,180)),r.choice(('#4A5A3A','#5E6A5A')))
        for z in range(10,length,9):
            e.add(box(e.id('FencePost'),[-12.6,1.5,z],[0.15,3,0.15],'#4A5560',col=False))
            e.add(box(e.id('FencePost'),[12.6,1.5,z],[0.15,3,0.15],'#4A5560',col=False))
    # night streets and quays are lit by their lamps
    if night and kind in ('street','port','compound'):
        side=width-0.4 if kind=='street' else 8.6
        for k2,z in enumerate(range(8,length,16)):
            x=side if k2%2 else -side
            e.add(box(e.id('LampPost'),[x,2.5,z],[0.15,5,0.15],'#2B2B2B',col=False))
            e.add(lamp(e.id('Lamp'),[x-0.4 if x>0 else x+0.4,5,z],[0.6,0.25,0.4]))
    # ---- the points and their targets
    halfw=width-1.8 if kind=='street' else 5.0 if kind in ('port','roofs') else 6.5
    civ_gap=max(1.8,3.6-ch*0.15)      # civilians stand closer to the targets as chapters go on
    placed=[]; trucks=[]
    for i in range(npoints):
        z=4+i*gap
        x=round(r.uniform(-2.5,2.5),1) if i else 0.0
        pt=L.point([x,0,z],0)
        e.cover(x,z+1.4,2.4)
        last=i==npoints-1
        n=per+(1 if last and boss else 0)
        spots=[]
        for j in range(n):
            found=False
            for _ in range(300):
                if kind=='roofs' and not (boss and last and j==0):
                    ex=round(r.choice((-1,1))*r.uniform(13.2,17),1); ez=round(z+reach+r.uniform(-3,5),1)
                    t=L.top(ex,ez)
                    if t<1 or any(L.top(ex+dx,ez+dz)!=t for dx in (-0.9,0.9) for dz in (-0.9,0.9)): continue
                else:
                    ex=round(r.uniform(-halfw,halfw),1); ez=round(z+reach+r.uniform(-3,5),1); t=0
                if not L.sees([x,1.6,z],[ex,t+1.45,ez]): continue
                if all(math.hypot(ex-a,ez-b)>2.2 for a,b in spots): found=True; break
            if not found and kind=='roofs':
                # no roof across the gap in sight: this one stands further along the player's own roof
                for _ in range(200):
                    ex=round(r.uniform(-4.5,4.5),1); ez=round(z+reach+r.uniform(-3,5),1)
                    if L.top(ex,ez)==0 and L.sees([x,1.6,z],[ex,1.45,ez]) and all(math.hypot(ex-a,ez-b)>2.2 for a,b in spots):
                        found=True; break
            if found or not spots: spots.append((ex,ez))
        ids=[]
        for j,(ex,ez) in enumerate(spots):
            isboss=boss and last and j==0
            kw=dict(idle=r.randrange(4),dont=r.random()<0.5)
            ey='top' if kind=='roofs' else 0
            if kind=='roofs' and not isboss: kw['dont']=True  # a roof edge is no place to stroll
            if isboss: ids.append(L.enemy(pt,[ex,ey,ez],kind='Boss',boss=True))
            else: ids.append(L.enemy(pt,[ex,ey,ez],r.choice(('Rifle','Pistol')),**kw))
        if isinstance(ids[0],str) and boss and last:
            L.find(ids[0])['overrides']['EnemyController']['outfitIndex']=BOSS_OUTFIT[(((idx-1)%60)//5)%4]
        # a prop between two guards who stand close
        if kind!='roofs' and ch>=1 and len(spots)>=2 and r.random()<0.35+ch*0.03:
            a,b=[j for j in range(len(spots)) if not (boss and last and j==0)][:2]
            (ax,az),(bx,bz)=spots[a],spots[b]
            mx,mz=(ax+bx)/2,(az+bz)/2
            # the pair steps close to the barrel
            for j,(sx,sz) in ((a,(mx-0.9,mz)),(b,(mx+0.9,mz+0.6))):
                o=L.find(ids[j]); o['position']=[round(sx,2),0,round(sz,2)]; L.wpos[ids[j]]=o['position']; spots[j]=(round(sx,2),round(sz,2))
                o['overrides']['EnemyController']['dontMove']=True
            bx_,bz_=round(mx,2),round(mz-0.6,2)
            # not on an earlier point's line of fire: shots go on past their targets
            def off_line(px,pz,qx,qz):
                dx,dz=qx-px,qz-pz; t=max(0,((bx_-px)*dx+(bz_-pz)*dz)/(dx*dx+dz*dz))
                return math.hypot(px+t*dx-bx_,pz+t*dz-bz_)>1.5
            if kind=='compound':
                # a truck of the base parked behind the pair: its fuel tank takes them with it
                no,nc=len(e.objs),len(L.children)
                L.vehicle([round(mx,2),0,round(mz+3.6,2)],0,r.choice(('#4A5A3A','#5E6A5A','#6B6B3A')),[ids[a],ids[b]])
                trucks.append((e.objs[no:],L.children[nc:]))
            elif all(off_line(px,pz,qx,qz) for _,px,pz,sp in placed for qx,qz in sp):
                L.prop(r.choice(('ExplosiveBarrel','GasTank')),[bx_,0,bz_],[ids[a],ids[b]])
        placed.append((pt,x,z,spots))
    # a truck that hides anyone's target goes
    def blocked(): return sum(not L.sees([px,1.6,pz],[qx,1.45,qz]) for _,px,pz,sp in placed for qx,qz in sp)
    for objs,kids in trucks:
        before=blocked()
        for o in objs: e.objs.remove(o)
        if blocked()<before:
            for c in kids: L.children.remove(c)
        else:
            e.objs.extend(objs)
    # civilians beside the targets, never on anyone's line of fire
    civs=[]
    def clear(cx,cz,px,pz,qx,qz):
        # the shot goes on past its target: keep clear of the whole ray
        dx,dz=qx-px,qz-pz; t=max(0,((cx-px)*dx+(cz-pz)*dz)/(dx*dx+dz*dz))
        return math.hypot(px+t*dx-cx,pz+t*dz-cz)>1.3
    for pt,x,z,spots in placed:
        if not (ch>=1 and (r.random()<0.4+ch*0.05 or hostages)): continue
        for _ in range(30):
            tx,tz=spots[r.randrange(len(spots))]
            cx=round(tx+r.choice((-1,1))*civ_gap,1); cz=round(tz+r.uniform(-1,1.5),1)
            if abs(cx)>halfw+0.5: continue
            if all(clear(cx,cz,px,pz,ax,az) for _,px,pz,sp in placed for ax,az in sp) and \
               all(math.hypot(cx-ax,cz-az)>1.5 for _,_,_,sp in placed for ax,az in sp):
                L.civilian(pt,[cx,0,cz],r.choice(('Walker','Dancer','Dancer2')),r.choice((1,2,3)),yaw=r.choice((90,-90,180)),outfit=r.randrange(2))
                civs.append((cx,cz))
                break
    # A guard whose wandering could bring a civilian into the line of fire holds still.
    for pt,px,pz,sp in placed:
        for eid in pt['components'][0]['enemyControllers']:
            ex,_,ez=L.wpos[eid]
            near=any(math.hypot(cx-ex,cz-ez)<4.5 for cx,cz in civs)
            close_line=any(not clear(cx+dx,cz,px,pz,ex,ez) for cx,cz in civs for dx in (-3.2,3.2))
            if near or close_line:
                o=L.find(eid)
                if o and 'EnemyController' in o.get('overrides',{}) and not o['overrides']['EnemyController'].get('isBoss'):
                    o['overrides']['EnemyController']['dontMove']=True
    return L

def place_of(ch,k):
    return {0:['italy','italy','vineyard','vineyard','italy'],1:['newyork']*5,2:['tropic','jungle','tropic','tropic','tropic'],
            3:['snow']*5,4:['vineyard','italy','vineyard','italy','vineyard'],5:['newyork']*5,6:['tropic','jungle','tropic','jungle','tropic'],
            7:['snow']*5,8:['city','cityroof','citywide','city','citywide'],9:['hostage']*5,
            10:['looters','looters','cityroof','looters','looters'],11:['harbourcity','citywide','harbourcity','cityroof','citywide']}[ch][k]

NAMES={0:['Italy_Piazza','Italy_Alleys','Italy_Vineyard','Italy_Winery','Italy_Mansion'],
       1:['NewYork_GasStation','NewYork_Avenue','NewYork_Crossing','NewYork_Diner','NewYork_Depot'],
       2:['Tropic_Quay','Tropic_Village','Tropic_Pier','Tropic_Market','Tropic_Warehouse'],
       3:['Siberia_Gate','Siberia_Motorpool','Siberia_Depot','Siberia_Hangars','Siberia_Bunker'],
       4:['Italy2_Gardens','Italy2_Square','Italy2_Terraces','Italy2_Cellars','Italy2_Mansion'],
       5:['NewYork2_Broadway','NewYork2_Pumps','NewYork2_Blocks','NewYork2_Night','NewYork2_Garage'],
       6:['Tropic2_Dock','Tropic2_Jungle','Tropic2_Shipment','Tropic2_Camp','Tropic2_Freighter'],
       7:['Siberia2_Trucks','Siberia2_Fuel','Siberia2_Yard','Siberia2_Silo','Siberia2_Command'],
       8:['City1_Downtown','City1_Boulevard','City1_Towers','City1_Exchange','City1_Baron'],
       9:['City2_Siege','City2_Standoff','City2_Crossfire','City2_Barricade','City2_Hostages'],
       10:['City3_Looters','City3_Storefronts','City3_Mall','City3_Riot','City3_Warehouse'],
       11:['City4_Return','City4_Avenue','City4_Harbourfront','City4_Skyline','City4_Partner']}

# Hand-made layouts and where they now stand: level number, place they are shown in.
MADE={1:('Rooftop_Dawn','italyroof'),2:('Street_Market','italy'),3:('Harbour_Docks','harbour'),5:('Rooftop_Boss','italyroof'),
      7:('Street_Night','newyork'),11:('Forest_Camp','jungle'),12:('Forest_River','jungle'),13:('Harbour_Containers','tropic'),
      15:('Harbour_Boss','tropic'),16:('Desert_Outpost','snow'),17:('Desert_Watchtower','snow'),18:('Desert_Convoy','snow'),
      20:('Desert_Boss','snow'),26:('Street_Plaza','newyork'),31:('Harbour_Night','tropic'),36:('Forest_Ridge','snow'),
      40:('Forest_Boss','snow'),41:('Rooftop_Jump','cityroof'),46:('Street_Embassy','city'),51:('Rooftop_Night','cityroof')}
for n,(name,place) in MADE.items(): RESKIN[name]=place
BY_NAME={f.__name__:f for f in LEVELS}
MADE_FN={n:next(f for f in LEVELS if f().name==name) for n,(name,place) in MADE.items()}
NIGHTS={24,29,34,39,44,48,54,58}

def level_for(n):
    ch,k=(n-1)//5,(n-1)%5
    if n in MADE_FN:
        L=MADE_FN[n]()
    else:
        night=n in NIGHTS
        place=place_of(ch,k)
        # night levels have their fog; the Siberian bases a cold haze by day
        fog=0.02 if night else 0.01 if place=='snow' else 0.0
        L=laid_out(n,NAMES[ch][k],place,ch,k,boss=k==4,night=night,fog=fog,hostages=ch==9)
    L.idx=n; L.mapi=(n-1)//20; L.zone=((n-1)//5)%4
    if k==4:
        # the chapter's boss looks like the banner's portrait
        for c in L.children:
            for cc in [c]+c.get('children',[]):
                ov=cc.get('overrides',{}).get('EnemyController')
                if ov and ov.get('isBoss'): ov['outfitIndex']=BOSS_OUTFIT[(((n-1)%60)//5)%4]
    return L

cat=[]
for n in range(1,61):
    L=level_for(n); total=L.write()
    ch=(n-1)//5
    spare=2 if ch<4 else 1
    prize=int(round((140+n*18+(n//5)*6)*(1.5 if n%5==0 else 1.0),-1))
    cat.append({'levelIndex':n,'levelName':L.name,'bulletCount':total+spare,'prizeMoney':prize})
    print(n,L.name,'enemies',total,'bullets',total+spare,'prize',prize)
json.dump({'type':'LevelConfig','levelData':{'levelDataList':cat}},open(ROOT+'/Configs/LevelConfig.json','w'),indent=1)
# Each level's navigation mesh ships baked beside it (Levels/<name>.nav); the validator refuses a bake
# that no longer fits its level, so bake them again after writing the levels.
print('now bake the navigation meshes: build/app/tools/longshot_validate --write-nav')
